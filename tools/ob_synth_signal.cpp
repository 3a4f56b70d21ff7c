#include "tools/ob_synth_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRate = static_cast<double>(kAudioSampleRateHz);
// How far either side of its passing a vehicle is heard: 10 half-widths, 20 dB down.
constexpr double kVehicleReach = 10.0;

uint64_t splitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

double amplitudeOf(double levelDb)
{
    return std::pow(10.0, levelDb / 20.0);
}

// The samples [first, first + count) that overlap [from, to), as offsets into the block.
bool overlap(uint64_t first, unsigned count, uint64_t from, uint64_t to, unsigned& begin, unsigned& end)
{
    const uint64_t lo = std::max(first, from);
    const uint64_t hi = std::min(first + count, to);
    if (lo >= hi)
        return false;
    begin = static_cast<unsigned>(lo - first);
    end = static_cast<unsigned>(hi - first);
    return true;
}

} // namespace

SynthRandom::SynthRandom(uint64_t seed)
{
    for (auto& s : s_)
        s = splitMix(seed);
}

uint64_t SynthRandom::next()
{
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double SynthRandom::gaussian()
{
    // Four 16-bit uniform values of one draw: their sum has mean 2 · 65535 / 2 and variance
    // 4 · (65536² − 1) / 12.
    constexpr double kScale = std::numbers::sqrt3 / 65536.0;
    const uint64_t a = next();
    const auto sum = static_cast<double>((a & 0xFFFF) + ((a >> 16) & 0xFFFF) + ((a >> 32) & 0xFFFF) + (a >> 48));
    return (sum - 2.0 * 65535.0) * kScale;
}

PinkFilter::PinkFilter()
{
    // The output power for unit white input is the energy of the impulse response; the
    // slowest section decays by e in about 900 samples, so 2^18 samples hold all of it.
    double energy = 0.0;
    for (unsigned n = 0; n < (1U << 18); ++n) {
        const double h = run(n == 0 ? 1.0 : 0.0);
        energy += h * h;
    }
    gain_ = 1.0 / std::sqrt(energy);
    std::fill(std::begin(state_), std::end(state_), 0.0);
}

double PinkFilter::run(double white)
{
    // Seven first-order sections: poles spread over the band, weights chosen so their sum
    // follows 1/f to within a tenth of a dB (a method from the audio DSP literature).
    state_[0] = 0.99886 * state_[0] + white * 0.0555179;
    state_[1] = 0.99332 * state_[1] + white * 0.0750759;
    state_[2] = 0.96900 * state_[2] + white * 0.1538520;
    state_[3] = 0.86650 * state_[3] + white * 0.3104856;
    state_[4] = 0.55000 * state_[4] + white * 0.5329522;
    state_[5] = -0.7616 * state_[5] - white * 0.0168980;
    const double pink = state_[0] + state_[1] + state_[2] + state_[3] + state_[4] + state_[5] + state_[6] +
                        white * 0.5362;
    state_[6] = white * 0.115926;
    return pink;
}

double PinkFilter::next(double white)
{
    return gain_ * run(white);
}

// One part of the sound; adds itself to the block sum.
struct SynthSignal::structGenerator {
    virtual ~structGenerator() = default;
    virtual void add(uint64_t first, unsigned count, double* sum) = 0;
};

namespace {

// A steady sine with phase 0 at the session start. Each block starts from the exact phase of
// its first sample and turns a phasor from there, so no error builds up over hours.
struct SineGenerator : SynthSignal::structGenerator {
    double amplitude, frequencyHz, stepCos, stepSin;
    SineGenerator(double a, double f)
        : amplitude(a), frequencyHz(f), stepCos(std::cos(kTwoPi * f / kRate)), stepSin(std::sin(kTwoPi * f / kRate))
    {
    }
    void add(uint64_t first, unsigned count, double* sum) override
    {
        const double cycles = std::fmod(frequencyHz * static_cast<double>(first), kRate) / kRate;
        double re = std::cos(kTwoPi * cycles), im = std::sin(kTwoPi * cycles);
        for (unsigned i = 0; i < count; ++i) {
            sum[i] += amplitude * im;
            const double r = re * stepCos - im * stepSin;
            im = re * stepSin + im * stepCos;
            re = r;
        }
    }
};

struct NoiseGenerator : SynthSignal::structGenerator {
    double amplitude;
    bool pink;
    SynthRandom random;
    PinkFilter filter;
    NoiseGenerator(double a, bool isPink, uint64_t seed) : amplitude(a), pink(isPink), random(seed) {}
    void add(uint64_t /*first*/, unsigned count, double* sum) override
    {
        if (pink)
            for (unsigned i = 0; i < count; ++i)
                sum[i] += amplitude * filter.next(random.gaussian());
        else
            for (unsigned i = 0; i < count; ++i)
                sum[i] += amplitude * random.gaussian();
    }
};

// A sine switched on at phase 0 at its first sample and off after its length.
struct BurstGenerator : SynthSignal::structGenerator {
    double amplitude, omega;
    uint64_t from, to;
    BurstGenerator(double a, double f, uint64_t first, uint64_t end)
        : amplitude(a), omega(kTwoPi * f / kRate), from(first), to(end)
    {
    }
    void add(uint64_t first, unsigned count, double* sum) override
    {
        unsigned b = 0, e = 0;
        if (!overlap(first, count, from, to, b, e))
            return;
        for (unsigned i = b; i < e; ++i)
            sum[i] += amplitude * std::sin(omega * static_cast<double>(first + i - from));
    }
};

// A vehicle passing a point at distance d with speed v: intensity ∝ 1 / (d² + v²t²), so the
// level is peak − 10·log10(1 + (t / w)²) with w = d / v, the time to 3 dB below the peak.
// Its sound is pink noise of its own.
struct VehicleGenerator : SynthSignal::structGenerator {
    double amplitude, passing, halfWidth;
    uint64_t from, to;
    SynthRandom random;
    PinkFilter filter;
    VehicleGenerator(double a, uint64_t passingSample, double widthSeconds, uint64_t sessionSamples, uint64_t seed)
        : amplitude(a), passing(static_cast<double>(passingSample)), halfWidth(widthSeconds * kRate), random(seed)
    {
        const double reach = kVehicleReach * halfWidth;
        from = passing > reach ? static_cast<uint64_t>(passing - reach) : 0;
        to = std::min(sessionSamples, static_cast<uint64_t>(passing + reach));
    }
    void add(uint64_t first, unsigned count, double* sum) override
    {
        unsigned b = 0, e = 0;
        if (!overlap(first, count, from, to, b, e))
            return;
        for (unsigned i = b; i < e; ++i) {
            const double u = (static_cast<double>(first + i) - passing) / halfWidth;
            sum[i] += amplitude / std::sqrt(1.0 + u * u) * filter.next(random.gaussian());
        }
    }
};

// Impulses every spacing samples from the first at from: pink noise of its own under an envelope
// that rises linearly over rise samples and then falls by e every decay samples.
struct ImpulseGenerator : SynthSignal::structGenerator {
    double amplitude, spacing, rise, decay;
    uint64_t from;
    SynthRandom random;
    PinkFilter filter;
    ImpulseGenerator(double a, double perHour, double riseMs, double decayMs, uint64_t first, uint64_t seed)
        : amplitude(a), spacing(3600.0 * kRate / perHour), rise(riseMs * kRate / 1000.0),
          decay(decayMs * kRate / 1000.0), from(first), random(seed)
    {
    }
    void add(uint64_t first, unsigned count, double* sum) override
    {
        for (unsigned i = 0; i < count; ++i) {
            if (first + i < from)
                continue;
            const double since = static_cast<double>(first + i - from);
            const double t = since - std::floor(since / spacing) * spacing;
            const double envelope = t < rise ? t / rise : std::exp(-(t - rise) / decay);
            sum[i] += amplitude * envelope * filter.next(random.gaussian());
        }
    }
};

} // namespace

SynthSignal::SynthSignal(const structSynthOptions& options, double samplePerX)
    : options_(options), samplePerX_(samplePerX), sum_(kAudioSampleRateHz)
{
    const uint64_t sessionSamples = options.durationTenths * kSamplesPerRecord;
    uint64_t index = 0;
    for (const auto& p : options.parts) {
        // Every random part has its own generator, seeded from the seed and its place.
        const uint64_t seed = options.seed * 0x100000001B3ULL + ++index;
        const double a = amplitudeOf(p.levelDb);
        switch (p.kind) {
        case SynthPartKind::Sine:
            generators_.push_back(std::make_unique<SineGenerator>(a * std::numbers::sqrt2, p.frequencyHz));
            break;
        case SynthPartKind::White:
        case SynthPartKind::Pink:
            generators_.push_back(std::make_unique<NoiseGenerator>(a, p.kind == SynthPartKind::Pink, seed));
            break;
        case SynthPartKind::Burst:
            generators_.push_back(std::make_unique<BurstGenerator>(a * std::numbers::sqrt2, p.frequencyHz,
                                                                   p.startTenth * kSamplesPerRecord,
                                                                   (p.startTenth + p.lengthTenths) * kSamplesPerRecord));
            break;
        case SynthPartKind::Vehicle:
            generators_.push_back(std::make_unique<VehicleGenerator>(a, p.startTenth * kSamplesPerRecord,
                                                                     p.halfWidthSeconds, sessionSamples, seed));
            break;
        case SynthPartKind::Impulses:
            generators_.push_back(std::make_unique<ImpulseGenerator>(a, p.perHour, p.riseMs, p.decayMs,
                                                                     p.startTenth * kSamplesPerRecord, seed));
            break;
        }
    }
}

SynthSignal::~SynthSignal() = default;

void SynthSignal::render(uint64_t firstSample, unsigned count, int16_t* out)
{
#if defined(__SSE__)
    // Whatever thread renders: filter states that decay must not slow down into denormals.
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
    if (sum_.size() < count)
        sum_.resize(count);
    double* sum = sum_.data();
    std::fill(sum, sum + count, 0.0);
    for (auto& g : generators_)
        g->add(firstSample, count, sum);
    for (const auto& c : options_.clips) {
        unsigned b = 0, e = 0;
        if (overlap(firstSample, count, c.startTenth * kSamplesPerRecord, c.endTenth() * kSamplesPerRecord, b, e)) {
            const double gain = amplitudeOf(c.gainDb);
            for (unsigned i = b; i < e; ++i)
                sum[i] *= gain;
        }
    }
    for (unsigned i = 0; i < count; ++i) {
        // Clipped at the ends of the 16-bit range, as a converter driven past full scale is,
        // and rounded to the nearest step (halves away from zero).
        const double v = std::clamp(sum[i] * samplePerX_, -32768.0, 32767.0);
        out[i] = static_cast<int16_t>(v < 0.0 ? v - 0.5 : v + 0.5);
    }
    for (const auto& s : options_.silences) {
        unsigned b = 0, e = 0;
        if (overlap(firstSample, count, s.startTenth * kSamplesPerRecord, s.endTenth() * kSamplesPerRecord, b, e))
            std::fill(out + b, out + e, int16_t{0});
    }
}
