// The sound level meter: drives the weighting, the filter bank and the per-band statistics.
#include "sonalib/sonameter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <numbers>
#include <stdexcept>

#include "sonalib/clones.h"
#include "sonalib/dsp.h"
#include "sonalib/iir.h"
#include "sonalib/stats.h"

namespace Sonalib {

constexpr unsigned kLanes = OctaveFilter::kLanes;

namespace {

// Interpolation ahead of squaring. The square of a tone at f holds 2f; in the upper bands of a
// level 2f lies above half the level's rate and folds down to rate − 2f, as low as 1 Hz in the
// 10 Hz band, where neither the time weighting nor a one-second Leq removes it. Where that would
// show, a level's band outputs are interpolated by 2, 4 or 8 (kMaxUpStages half-band stages)
// and squared and time-weighted at that rate. First stage: elliptic half-band of
// kFirstSections all-pass sections, image rejection 61 dB from 0.52 of the level's rate (the
// top bands reach 0.48), or of kShortSections (40 dB) where the time weighting damps what the
// image leaves (a ripple at rate − 2f) enough; later stages see a signal below a quarter of
// their input rate and need kLaterSections. Each stage turns one sample into two, A0 then A1
// of the polyphase pair: both branches are all-pass, so the energy, and with it every Leq, is
// kept.
constexpr unsigned kMaxUpStages = 3;
constexpr unsigned kFirstSections = 6;
constexpr unsigned kShortSections = 4;
constexpr unsigned kLaterSections = 2;
constexpr unsigned kUpSections = kFirstSections + kLaterSections * (kMaxUpStages - 1);
constexpr double kFirstTransition = 0.02;
constexpr double kLaterTransition = 0.25;
// A level is interpolated until the ripple of a steady tone anywhere in its bands, time-weighted
// at the resulting rate, exceeds an analog meter's by at most kRippleExcessLimitDb (peak to
// peak). The levels at kBusyLevelHz and above carry 97 % of the meter's samples, and there the
// folded products lie above 170 Hz: they keep their rate as long as the excess stays below
// kBusyLevelLimitDb (F: 0.06 dB at the 1.41 kHz band edge), which keeps the meter's speed.
constexpr double kRippleExcessLimitDb = 0.02;
constexpr double kBusyLevelHz = 3000.0;
constexpr double kBusyLevelLimitDb = 0.07;
// The short first stage serves where the image's ripple stays below this.
constexpr double kImageRippleLimitDb = 0.01;
// N has no time weighting, but its 100 ms step means and the one-second Leqs average the
// square too: a 100 ms mean ripples about as an exponential average of half that time constant.
constexpr double kStepTauSeconds = 0.05;

double rippleDb(double ratio) { return 10.0 * std::log10((1.0 + ratio) / (1.0 - ratio)); }

// Peak-to-peak ripple in dB by which a tone at frequencyHz, squared and time-weighted (tau) at
// rateHz, exceeds the analog meter's: the recursion passes the 2f part of the square, folded or
// not, by r / |1 − d·e^(−jω)|, ω = 2π·2f / rate; the analog one by 1 / √(1 + (4πf·tau)²).
double rippleExcessDb(double frequencyHz, double rateHz, double tauSeconds)
{
    const double d = std::exp(-1.0 / (tauSeconds * rateHz));
    const double w = 4.0 * std::numbers::pi * frequencyHz / rateHz;
    const double digital = std::min((1.0 - d) / std::sqrt(1.0 - 2.0 * d * std::cos(w) + d * d), 0.999999);
    const double x = 4.0 * std::numbers::pi * frequencyHz * tauSeconds;
    return rippleDb(digital) - rippleDb(1.0 / std::sqrt(1.0 + x * x));
}

// Response at frequencyHz of the one-pole time weighting (tau) at rateHz.
double weightingGain(double frequencyHz, double rateHz, double tauSeconds)
{
    const double d = std::exp(-1.0 / (tauSeconds * rateHz));
    const double w = 2.0 * std::numbers::pi * frequencyHz / rateHz;
    return (1.0 - d) / std::sqrt(1.0 - 2.0 * d * std::cos(w) + d * d);
}

// Ripple in dB left by the image of one doubling (half-band coefficients): a tone at f keeps
// its image at rate − f with relative amplitude e, and the square then holds 2e at rate − 2f,
// which the time weighting at twice the rate passes by its gain there.
double imageRippleDb(const std::vector<double>& coefficients, double lowHz, double highHz, double rateHz,
                     double tauSeconds)
{
    double worst = 0.0;
    for (unsigned i = 0; i <= 64; ++i) {
        const double f = lowHz * std::pow(highHz / lowHz, i / 64.0);
        const double image = std::pow(10.0, halfbandResponseDb(coefficients, rateHz - f, 2.0 * rateHz) / 20.0);
        const double ratio = 2.0 * image * weightingGain(std::fabs(rateHz - 2.0 * f), 2.0 * rateHz, tauSeconds);
        worst = std::max(worst, rippleDb(std::min(ratio, 0.999999)));
    }
    return worst;
}

// Interpolation stages for bands between lowHz and highHz at rateHz.
unsigned upsamplingStages(double lowHz, double highHz, double rateHz, double tauSeconds)
{
    for (unsigned m = 0; m < kMaxUpStages; ++m) {
        double worst = 0.0;
        for (unsigned i = 0; i <= 64; ++i)
            worst = std::max(worst, rippleExcessDb(lowHz * std::pow(highHz / lowHz, i / 64.0),
                                                   rateHz * static_cast<double>(1U << m), tauSeconds));
        if (worst <= (rateHz >= kBusyLevelHz ? kBusyLevelLimitDb : kRippleExcessLimitDb))
            return m;
    }
    return kMaxUpStages;
}

// The interpolator of one level, M stages (kFirst sections in the first), its states held in
// registers during a run. Section: v = (c·u + u') − c·v', as in the bank's decimators: its
// recursion (v' → v) is one multiply-add.
template <unsigned M, unsigned kFirst = kFirstSections>
struct Upsampler {
    static constexpr unsigned kSections = M == 0 ? 1 : kFirst + kLaterSections * (M - 1);
    static constexpr unsigned kOut = 1U << M;
    v4d c[kSections], px[kSections], py[kSections];

    inline __attribute__((always_inline)) Upsampler(const double* coefficients, const double (*x)[kLanes],
                                                    const double (*y)[kLanes])
    {
        for (unsigned s = 0; s < kSections && M > 0; ++s) {
            c[s] = v4d{coefficients[s], coefficients[s], coefficients[s], coefficients[s]};
            loadV4(px[s], x[s]);
            loadV4(py[s], y[s]);
        }
    }
    inline __attribute__((always_inline)) void save(double (*x)[kLanes], double (*y)[kLanes]) const
    {
        for (unsigned s = 0; s < kSections && M > 0; ++s) {
            storeV4(x[s], px[s]);
            storeV4(y[s], py[s]);
        }
    }
    // In place: u in, the section's output out.
    inline __attribute__((always_inline)) void section(unsigned s, v4d& u)
    {
        const v4d v = (c[s] * u + px[s]) - c[s] * py[s];
        px[s] = u;
        py[s] = v;
        u = v;
    }
    // One sample in, kOut squares out, in time order.
    inline __attribute__((always_inline)) void squares(const v4d& in, v4d (&q)[kOut])
    {
        if constexpr (M == 0) {
            square(in, q[0]);
        } else {
            v4d u[kOut];
            u[0] = in;
            u[1] = in;
            for (unsigned s = 0; s < kFirst; s += 2) {
                section(s, u[0]);
                section(s + 1, u[1]);
            }
            unsigned n = 2;
            for (unsigned stage = 1; stage < M; ++stage) {
                const unsigned s = kFirst + kLaterSections * (stage - 1);
                v4d next[kOut];
                for (unsigned j = 0; j < n; ++j) {
                    next[2 * j] = u[j];
                    next[2 * j + 1] = u[j];
                    section(s, next[2 * j]);
                    section(s + 1, next[2 * j + 1]);
                }
                n *= 2;
                for (unsigned j = 0; j < n; ++j)
                    u[j] = next[j];
            }
            for (unsigned j = 0; j < kOut; ++j)
                square(u[j], q[j]);
        }
    }
};

} // namespace

// The bands of one rate (one bank level) side by side; the extra channel shares level 0.
struct Sonameter::structGroup {
    unsigned shift = 0;               // the level's rate is the input rate / 2^shift
    unsigned upStages = 0;            // squared and time-weighted at that rate × 2^upStages
    unsigned firstSections = kFirstSections;   // of the first interpolation stage
    double upCoefficients[kUpSections] = {};
    double upX[kUpSections][kLanes] = {};   // interpolator states: each section's last input
    double upY[kUpSections][kLanes] = {};   // and output
    double decay[kLanes] = {};        // time weighting per sample of the squaring rate (0 for N)
    // The bank delivers an active lane's outputs times √rise (rise = 1 − decay, setOutputScale),
    // so their squares come with the time weighting's factor rise already in them and the time
    // weighting needs no multiply of its own. Every energy, mean square and peak taken from the
    // squares goes through unscaled(), which divides it out again.
    double unrise[kLanes] = {1.0, 1.0, 1.0, 1.0};
    double unscaled(unsigned lane, double squares) const { return squares * unrise[lane]; }
    bool isN[kLanes] = {};
    bool active[kLanes] = {};
    bool used = false;                // some lane is active (octave levels between only decimate)
    bool started = false;             // time weighting running (warmed up or first step seen)
    double tw[kLanes] = {};           // time-weighted mean square
    double twMax[kLanes] = {};
    double twMin[kLanes] = {};
    bool haveTw = false;
    double callEnergy[kLanes] = {};
    double totalEnergy[kLanes] = {};
    double stepEnergy[kLanes] = {};
    double peakSquare[kLanes] = {};   // times rise, as the squares
    double stepMaxMeanSquare[kLanes] = {};
    double stepMinMeanSquare[kLanes] = {};
    double lastStepMeanSquare[kLanes] = {};
    bool haveStep = false;
    uint64_t callCount = 0;
    uint64_t totalCount = 0;
    uint64_t stepCount = 0;
    uint64_t produced = 0;            // samples of this rate since resetAll, warm-up included
    std::deque<uint64_t> stepEnds;    // step ends (input samples) this level has not reached yet
    std::vector<double> pending;      // squares before the time weighting could start
    std::vector<float> stepMeanSquares[kLanes];   // at the end of every statistics step
    std::vector<Leq> shortLeq[kLanes];
};

namespace {

// What of a configuration cannot be used, or null.
const char* refusedSetting(TimeWeighting timeWeighting, FrequencyWeighting frequencyWeighting)
{
    if (TWeight::codeOf(timeWeighting) > TWeight::S)
        return "unknown time weighting";
    if (FWeight::codeOf(frequencyWeighting) > FWeight::C)
        return "unknown frequency weighting";
    return nullptr;
}

// Squares and time-weights count samples y of one level (interleaved lanes) at the squaring
// rate: tw = decay·tw + q, the squares q carrying the factor rise (the bank scaled y by √rise),
// taken two squares per step (tw[i+1] = decay²·tw[i−1] + decay·q[i] + q[i+1], tw[i] beside it
// from the same tw[i−1]), so the recursion costs one multiply-add per two squares. kCount: the squares' energy (their mean per level sample,
// so counts stay in level samples), the largest square of the band signal itself, and Lmax and
// Lmin from every time-weighted value; otherwise only the time weighting runs (warm-up).
template <unsigned M, unsigned kFirst, bool kCount>
inline __attribute__((always_inline)) void squareAndWeigh(Upsampler<M, kFirst>& up, const float* y, unsigned count,
                                                           const v4d& decay, v4d& tw, v4d& mx,
                                                           v4d& mn, v4d& en, v4d& pk)
{
    const v4d decay2 = decay * decay;
    auto pair = [&](const v4d& q0, const v4d& q1) __attribute__((always_inline)) {
        const v4d t0 = decay * tw + q0;
        tw = decay2 * tw + (decay * q0 + q1);
        if constexpr (kCount) {
            const v4d hi = t0 > tw ? t0 : tw;
            const v4d lo = t0 < tw ? t0 : tw;
            mx = mx > hi ? mx : hi;
            mn = mn < lo ? mn : lo;
        }
    };
    if constexpr (M == 0) {
        unsigned i = 0;
        for (; i + 1 < count; i += 2) {
            v4d v0, v1;
            loadWidened(v0, y + static_cast<size_t>(i) * kLanes);
            loadWidened(v1, y + static_cast<size_t>(i + 1) * kLanes);
            v4d q0, q1;
            square(v0, q0);
            square(v1, q1);
            if constexpr (kCount) {
                en += q0 + q1;
                const v4d qm = q0 > q1 ? q0 : q1;
                pk = pk > qm ? pk : qm;
            }
            pair(q0, q1);
        }
        if (i < count) {
            v4d v;
            loadWidened(v, y + static_cast<size_t>(i) * kLanes);
            v4d q;
            square(v, q);
            tw = decay * tw + q;
            if constexpr (kCount) {
                en += q;
                pk = pk > q ? pk : q;
                mx = mx > tw ? mx : tw;
                mn = mn < tw ? mn : tw;
            }
        }
    } else {
        constexpr unsigned kOut = Upsampler<M, kFirst>::kOut;
        v4d sum = {0.0, 0.0, 0.0, 0.0};
        for (unsigned i = 0; i < count; ++i) {
            v4d v;
            loadWidened(v, y + static_cast<size_t>(i) * kLanes);
            v4d q[kOut];
            up.squares(v, q);
            if constexpr (kCount) {
                for (unsigned j = 0; j < kOut; ++j)
                    sum += q[j];
                v4d p;
                square(v, p);
                pk = pk > p ? pk : p;
            }
            for (unsigned j = 0; j < kOut; j += 2)
                pair(q[j], q[j + 1]);
        }
        if constexpr (kCount)
            en += sum * (1.0 / kOut);
    }
}

// Before the time weighting can start: the squares are kept for it, energy and peak counted.
template <unsigned M, unsigned kFirst>
inline __attribute__((always_inline)) void squareAndKeep(Upsampler<M, kFirst>& up, const float* y, unsigned count,
                                                          std::vector<double>& kept, v4d& en, v4d& pk)
{
    constexpr unsigned kOut = Upsampler<M, kFirst>::kOut;
    constexpr double kScale = 1.0 / kOut;
    for (unsigned i = 0; i < count; ++i) {
        v4d v;
        loadWidened(v, y + static_cast<size_t>(i) * kLanes);
        v4d q[kOut];
        up.squares(v, q);
        v4d sum = q[0];
        for (unsigned j = 1; j < kOut; ++j)
            sum += q[j];
        en += sum * kScale;
        v4d p;
        square(v, p);
        pk = pk > p ? pk : p;
        for (unsigned j = 0; j < kOut; ++j)
            for (unsigned l = 0; l < kLanes; ++l)
                kept.push_back(q[j][l]);
    }
}

// One level's part of Sonameter::consume, with its interpolator's states in registers.
template <unsigned M, unsigned kFirst, class Group>
inline __attribute__((always_inline)) void consumeLevel(Group& g, const float* y, unsigned n, bool counting)
{
    Upsampler<M, kFirst> up(g.upCoefficients, g.upX, g.upY);
    v4d en = {0.0, 0.0, 0.0, 0.0}, pk, tw, mx, mn, decay;
    loadV4(pk, g.peakSquare);
    loadV4(tw, g.tw);
    loadV4(mx, g.twMax);
    loadV4(mn, g.twMin);
    loadV4(decay, g.decay);
    if (!counting)
        squareAndWeigh<M, kFirst, false>(up, y, n, decay, tw, mx, mn, en, pk);
    else if (g.started)
        squareAndWeigh<M, kFirst, true>(up, y, n, decay, tw, mx, mn, en, pk);
    else
        squareAndKeep<M, kFirst>(up, y, n, g.pending, en, pk);
    up.save(g.upX, g.upY);
    storeV4(g.tw, tw);
    if (!counting)
        return;
    for (unsigned l = 0; l < kLanes; ++l) {
        const double energy = g.unscaled(l, en[l]);
        g.callEnergy[l] += energy;
        g.stepEnergy[l] += energy;
    }
    storeV4(g.peakSquare, pk);   // times rise, as the squares
    storeV4(g.twMax, mx);
    storeV4(g.twMin, mn);
    g.callCount += n;
    g.stepCount += n;
}
} // namespace

Sonameter::Sonameter(unsigned sampleRate, unsigned /*channels*/, unsigned /*blockSize*/)
    : sampleRate_(sampleRate), bankFw_(sampleRate), auxFw_(sampleRate)
{
}

Sonameter::~Sonameter() = default;

Status Sonameter::configure(const structMeterSettings& settings)
{
    const structOctaveSettings& octave = settings.octave;
    const structAuxSettings& aux = settings.aux;
    if (sampleRate_ < 8000.0)
        return Status::invalidSetting("sample rate too low");
    if (octave.bandSet != BandSet::None && octave.bandSet != BandSet::Octave && octave.bandSet != BandSet::ThirdOctave)
        return Status::invalidSetting("unknown band set");
    if (octave.bandSet != BandSet::None)
        if (const char* refused = refusedSetting(octave.timeWeighting, octave.frequencyWeighting))
            return Status::invalidSetting(refused);
    if (aux.filterType != FilterType::None) {
        if (const char* refused = refusedSetting(aux.timeWeighting, aux.frequencyWeighting))
            return Status::invalidSetting(refused);
        // Designing here checks type and edges before anything changes.
        try {
            SigFilter::design(aux.filterType, aux.edges, sampleRate_);
        } catch (const std::invalid_argument& e) {
            return Status::invalidSetting(e.what());
        }
    }

    // A part that is none keeps a fresh meter's settings.
    bandsPerOctave_ = bandsPerOctave(octave.bandSet);
    const bool bank = octave.bandSet != BandSet::None;
    bankTime_ = bank ? TWeight::codeOf(octave.timeWeighting) : TWeight::F;
    bankWeighting_ = bank ? FWeight::codeOf(octave.frequencyWeighting) : FWeight::A;
    auxType_ = aux.filterType;
    const bool edges = aux.filterType != FilterType::None && aux.filterType != FilterType::AllPass;
    const bool twoEdges = aux.filterType == FilterType::BandPass || aux.filterType == FilterType::BandStop;
    auxEdges_[0] = edges ? aux.edges[0] : 0.0F;
    auxEdges_[1] = twoEdges ? aux.edges[1] : 0.0F;
    auxTime_ = aux.filterType != FilterType::None ? TWeight::codeOf(aux.timeWeighting) : TWeight::F;
    auxWeighting_ = aux.filterType != FilterType::None ? FWeight::codeOf(aux.frequencyWeighting) : FWeight::A;
    percents_.assign(settings.percentiles.begin(), settings.percentiles.end());
    try {
        rebuild();
    } catch (const std::invalid_argument& e) {
        // Found only by the bank itself (a rate too low for its top band): nothing configured.
        bandsPerOctave_ = 0;
        auxType_ = FilterType::None;
        rebuild();
        return Status::invalidSetting(e.what());
    }
    return Status::ok();
}

void Sonameter::rebuild()
{
    bank_.reset();
    groups_.clear();
    if (bandsPerOctave_ == 0 && auxType_ == FilterType::None)
        return;
    bank_ = std::make_unique<OctaveFilter>(bandsPerOctave_, sampleRate_);
    if (auxType_ != FilterType::None)
        bank_->setExtraLane(SigFilter::design(auxType_, auxEdges_, sampleRate_));
    bankFw_.init(bankWeighting_, static_cast<unsigned>(sampleRate_));
    auxFw_.init(auxWeighting_, static_cast<unsigned>(sampleRate_));
    auxOwnWeighting_ = auxType_ != FilterType::None && (bandsPerOctave_ == 0 || auxWeighting_ != bankWeighting_);
    weighted_.assign(OctaveFilter::kChunk, 0.0);
    auxWeighted_.assign(auxOwnWeighting_ ? OctaveFilter::kChunk : 0, 0.0);

    groups_.resize(bank_->levelCount());
    for (unsigned k = 0; k < groups_.size(); ++k)
        groups_[k].shift = k;
    // Interpolation per level, from the range its bands span and the bank's time constant.
    const double bankTau = bankTime_ == TWeight::N ? kStepTauSeconds : TWeight::tauSeconds(bankTime_);
    const std::vector<double> first = halfbandCoefficients(kFirstSections, kFirstTransition);
    const std::vector<double> shortFirst = halfbandCoefficients(kShortSections, kFirstTransition);
    const std::vector<double> later = halfbandCoefficients(kLaterSections, kLaterTransition);
    for (unsigned k = 0; k < groups_.size(); ++k) {
        double lowHz = 0.0, highHz = 0.0;
        for (unsigned b = 0; b < bank_->bandCount(); ++b) {
            if (bank_->bandLevel(b) != k)
                continue;
            const double lower = OctaveFilter::lowerEdgeHz(bandsPerOctave_, b);
            lowHz = lowHz > 0.0 ? std::min(lowHz, lower) : lower;
            highHz = std::max(highHz, OctaveFilter::upperEdgeHz(bandsPerOctave_, b));
        }
        structGroup& g = groups_[k];
        g.upStages = highHz > 0.0 ? upsamplingStages(lowHz, highHz, bank_->levelRate(k), bankTau) : 0;
        // One doubling with a short first stage where its image does no harm (the upper
        // levels, where the image's ripple lies high above the time constant).
        const bool shortEnough =
            g.upStages == 1 &&
            imageRippleDb(shortFirst, lowHz, highHz, bank_->levelRate(k), bankTau) <= kImageRippleLimitDb;
        const std::vector<double>& firstStage = shortEnough ? shortFirst : first;
        g.firstSections = static_cast<unsigned>(firstStage.size());
        std::copy(firstStage.begin(), firstStage.end(), g.upCoefficients);
        for (unsigned stage = 1; stage < kMaxUpStages; ++stage)
            std::copy(later.begin(), later.end(),
                      g.upCoefficients + g.firstSections + kLaterSections * (stage - 1));
    }
    for (unsigned b = 0; b < bank_->bandCount(); ++b) {
        structGroup& g = groups_[bank_->bandLevel(b)];
        const unsigned lane = bank_->bandLane(b);
        g.active[lane] = true;
        g.used = true;
        g.isN[lane] = bankTime_ == TWeight::N;
        g.decay[lane] = TWeight::decayFactor(bankTime_, bank_->levelRate(bank_->bandLevel(b)) * (1U << g.upStages));
    }
    if (auxType_ != FilterType::None) {
        structGroup& g = groups_[0];
        const unsigned lane = static_cast<unsigned>(bank_->extraLane());
        g.active[lane] = true;
        g.used = true;
        g.isN[lane] = auxTime_ == TWeight::N;
        g.decay[lane] = TWeight::decayFactor(auxTime_, sampleRate_ * (1U << g.upStages));
    }
    // The bank scales each band by √rise, so its square carries the time weighting's factor;
    // unscaled() takes it out again wherever a square leaves the time weighting.
    for (unsigned k = 0; k < groups_.size(); ++k) {
        structGroup& g = groups_[k];
        for (unsigned l = 0; l < kLanes; ++l) {
            const double scale = g.active[l] ? std::sqrt(1.0 - g.decay[l]) : 1.0;
            bank_->setOutputScale(k, l, scale);
            g.unrise[l] = 1.0 / square(scale);
        }
    }
    resetAll();
}

void Sonameter::resetAll()
{
    if (bank_)
        bank_->reset();
    bankFw_.reset();
    auxFw_.reset();
    for (structGroup& g : groups_) {
        structGroup fresh;
        fresh.shift = g.shift;
        fresh.upStages = g.upStages;
        fresh.firstSections = g.firstSections;
        std::copy(std::begin(g.upCoefficients), std::end(g.upCoefficients), fresh.upCoefficients);
        std::copy(std::begin(g.decay), std::end(g.decay), fresh.decay);
        std::copy(std::begin(g.unrise), std::end(g.unrise), fresh.unrise);
        std::copy(std::begin(g.isN), std::end(g.isN), fresh.isN);
        std::copy(std::begin(g.active), std::end(g.active), fresh.active);
        fresh.used = g.used;
        g = std::move(fresh);
    }
    inputCount_ = 0;
    continuedStepEnd_ = UINT64_MAX;
    sinceStep_ = 0;
    statStep_ = 0;
    instants_.clear();
}

// Built for any x86-64 and for AVX2 (eight samples a vector), chosen at run time.
SONALIB_CLONES
void Sonameter::preCondition(const int16_t* samples, float* out, const int32_t* /*recordFlags*/, uint64_t count,
                             float rangeMultiplier, float gain) const
{
    // Same order of products as the overload threshold (r × 27600) × g, so a 16-bit magnitude
    // of 27600 lands exactly on it.
    for (uint64_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(samples[i]) * rangeMultiplier * gain;
}

void Sonameter::startGroup(structGroup& g, double meanSquare[4], bool haveMeanSquare)
{
    for (unsigned l = 0; l < kLanes; ++l) {
        g.tw[l] = haveMeanSquare ? meanSquare[l] : 0.0;
        g.twMax[l] = g.tw[l];
        g.twMin[l] = g.tw[l];
    }
    g.haveTw = haveMeanSquare;
    g.started = true;
    const size_t n = g.pending.size() / kLanes;
    if (n > 0) {
        if (!g.haveTw) {
            for (unsigned l = 0; l < kLanes; ++l) {
                g.twMax[l] = -DBL_MAX;
                g.twMin[l] = DBL_MAX;
            }
        }
        for (size_t i = 0; i < n; ++i) {
            for (unsigned l = 0; l < kLanes; ++l) {
                g.tw[l] = g.decay[l] * g.tw[l] + g.pending[i * kLanes + l];   // squares times rise
                g.twMax[l] = std::max(g.twMax[l], g.tw[l]);
                g.twMin[l] = std::min(g.twMin[l], g.tw[l]);
            }
        }
        g.haveTw = true;
    }
    g.pending.clear();
}

// Like the filter bank, built for any x86-64 and for AVX2 with FMA, chosen at run time.
SONALIB_CLONES
void Sonameter::consume(structGroup& g, const float* y, unsigned from, unsigned to, bool counting)
{
    if (to <= from)
        return;
    if (counting && g.started && !g.haveTw) {
        for (unsigned l = 0; l < kLanes; ++l) {
            g.twMax[l] = -DBL_MAX;
            g.twMin[l] = DBL_MAX;
        }
        g.haveTw = true;
    }
    if (!counting && !g.started)
        return;
    const float* p0 = y + static_cast<size_t>(from) * kLanes;
    const unsigned n = to - from;
    if (g.upStages == 0)
        consumeLevel<0, kFirstSections>(g, p0, n, counting);
    else if (g.upStages == 1 && g.firstSections == kShortSections)
        consumeLevel<1, kShortSections>(g, p0, n, counting);
    else if (g.upStages == 1)
        consumeLevel<1, kFirstSections>(g, p0, n, counting);
    else if (g.upStages == 2)
        consumeLevel<2, kFirstSections>(g, p0, n, counting);
    else
        consumeLevel<3, kFirstSections>(g, p0, n, counting);
}

void Sonameter::closeStep(structGroup& g, bool record)
{
    double mean[kLanes];
    for (unsigned l = 0; l < kLanes; ++l)
        mean[l] = g.stepCount > 0 ? g.stepEnergy[l] / static_cast<double>(g.stepCount) : g.lastStepMeanSquare[l];
    if (!g.started)
        startGroup(g, mean, g.stepCount > 0);
    if (!record) {
        // The end of a step measured before: its level is not this meter's.
        std::fill(std::begin(g.stepEnergy), std::end(g.stepEnergy), 0.0);
        g.stepCount = 0;
        return;
    }
    for (unsigned l = 0; l < kLanes; ++l) {
        if (!g.active[l])
            continue;
        const double meanSquare = g.isN[l] ? mean[l] : g.tw[l];
        g.stepMeanSquares[l].push_back(static_cast<float>(meanSquare));
        g.stepMaxMeanSquare[l] = g.haveStep ? std::max(g.stepMaxMeanSquare[l], meanSquare) : meanSquare;
        g.stepMinMeanSquare[l] = g.haveStep ? std::min(g.stepMinMeanSquare[l], meanSquare) : meanSquare;
        g.lastStepMeanSquare[l] = mean[l];
        g.stepEnergy[l] = 0.0;
    }
    g.haveStep = true;
    g.stepCount = 0;
}

// The frequency weightings and the bank on one chunk of input; the bank holds each level's outputs.
// The tap sees the chunk unless it is lookahead audio.
void Sonameter::filterChunk(const float* x, unsigned n, bool lookahead, bool counting)
{
    const double* main = weighted_.data();
    const double* extra = nullptr;
    if (bandsPerOctave_ > 0)
        bankFw_.process(x, weighted_.data(), n);
    if (auxOwnWeighting_) {
        auxFw_.process(x, auxWeighted_.data(), n);
        extra = auxWeighted_.data();
        if (bandsPerOctave_ == 0)
            main = extra;
    }
    if (tap_ != nullptr && !lookahead) {
        const double* aWeighted = nullptr;
        if (bandsPerOctave_ > 0 && bankWeighting_ == FWeight::A)
            aWeighted = weighted_.data();
        else if (auxOwnWeighting_ && auxWeighting_ == FWeight::A)
            aWeighted = auxWeighted_.data();
        tap_->tap(x, aWeighted, n, counting);
    }
    bank_->process(main, extra, n);
    inputCount_ += n;
}

// The sample of group g's level at which its first pending step ends: the bank's pipeline delays
// every level by kStages − 1 of its samples.
uint64_t Sonameter::stepBoundary(const structGroup& g)
{
    return (g.stepEnds.front() >> g.shift) + (OctaveFilter::kStages - 1);
}

// Group g's c new outputs (base: its outputs before them) up to the last pending step end
// they reach: segment(from, to) runs on the outputs of each step, which then closes. Returns
// where the last closed step ended.
template <typename Segment>
unsigned Sonameter::closeStepsIn(structGroup& g, uint64_t base, unsigned c, Segment&& segment)
{
    unsigned i = 0;
    while (!g.stepEnds.empty()) {
        const uint64_t boundary = stepBoundary(g);
        if (boundary > base + c)
            break;
        const unsigned upto = std::max(i, boundary > base ? static_cast<unsigned>(boundary - base) : 0U);
        segment(i, upto);
        i = upto;
        closeStep(g, g.stepEnds.front() != continuedStepEnd_);
        g.stepEnds.pop_front();
    }
    return i;
}

void Sonameter::runPiece(const float* x, unsigned n, bool counting)
{
    filterChunk(x, n, false, counting);

    for (unsigned k = 0; k < groups_.size(); ++k) {
        structGroup& g = groups_[k];
        if (!g.used)
            continue;
        const float* y = bank_->output(k);
        const unsigned c = bank_->outputCount(k);
        const uint64_t base = g.produced;
        g.produced += c;
        if (!counting) {
            if (!g.started && c > 0) {
                // Warm-up from silence: start at the mean square of the first outputs.
                double mean[kLanes] = {};
                for (unsigned i = 0; i < c; ++i)
                    for (unsigned l = 0; l < kLanes; ++l)
                        mean[l] += square(y[i * kLanes + l]) / c;
                for (unsigned l = 0; l < kLanes; ++l)
                    mean[l] = g.unscaled(l, mean[l]);
                startGroup(g, mean, true);
                g.haveTw = false;   // warm-up mean squares are no Lmax/Lmin
            }
            consume(g, y, 0, c, false);
            continue;
        }
        const unsigned i = closeStepsIn(g, base, c, [&](unsigned from, unsigned to) { consume(g, y, from, to, true); });
        consume(g, y, i, c, true);
    }
}

void Sonameter::continueSteps()
{
    if (!bank_)
        return;
    continuedStepEnd_ = inputCount_;
    for (structGroup& g : groups_)
        if (g.used)
            g.stepEnds.push_back(inputCount_);
}

// The bank on the audio after the measured audio: its outputs run only the open step (and the
// time weighting) up to each pending step end, which then closes.
void Sonameter::runLookahead(const float* x, unsigned n)
{
    filterChunk(x, n, true, false);
    for (unsigned k = 0; k < groups_.size(); ++k) {
        structGroup& g = groups_[k];
        if (!g.used)
            continue;
        const float* y = bank_->output(k);
        const unsigned c = bank_->outputCount(k);
        const uint64_t base = g.produced;
        g.produced += c;
        closeStepsIn(g, base, c, [&](unsigned from, unsigned to) {
            // The segment runs as counted audio would (interpolation, squares, time weighting);
            // only the open step keeps what it adds.
            double callEnergy[kLanes], peakSquare[kLanes], twMax[kLanes], twMin[kLanes];
            std::copy(std::begin(g.callEnergy), std::end(g.callEnergy), callEnergy);
            std::copy(std::begin(g.peakSquare), std::end(g.peakSquare), peakSquare);
            std::copy(std::begin(g.twMax), std::end(g.twMax), twMax);
            std::copy(std::begin(g.twMin), std::end(g.twMin), twMin);
            const bool haveTw = g.haveTw;
            const uint64_t callCount = g.callCount;
            consume(g, y, from, to, true);
            std::copy(std::begin(callEnergy), std::end(callEnergy), g.callEnergy);
            std::copy(std::begin(peakSquare), std::end(peakSquare), g.peakSquare);
            std::copy(std::begin(twMax), std::end(twMax), g.twMax);
            std::copy(std::begin(twMin), std::end(twMin), g.twMin);
            g.haveTw = haveTw;
            g.callCount = callCount;
        });
    }
}

void Sonameter::closeStepsWith(const float* x, unsigned n)
{
    if (!bank_)
        return;
    for (unsigned off = 0; off < n; off += OctaveFilter::kChunk)
        runLookahead(x + off, std::min(OctaveFilter::kChunk, n - off));
}

void Sonameter::warmUp(const float* x, unsigned n)
{
    if (!bank_)
        return;
    for (unsigned off = 0; off < n; off += OctaveFilter::kChunk)
        runPiece(x + off, std::min(OctaveFilter::kChunk, n - off), false);
}

void Sonameter::addSamples(const float* x, unsigned n, unsigned statStep, unsigned shortLeqLength)
{
    if (!bank_)
        return;
    instants_.clear();
    if (statStep > 0) {
        statStep_ = statStep;
        uint64_t last = 0;
        for (uint64_t p = statStep > sinceStep_ ? statStep - sinceStep_ : 1; p <= n; p += statStep) {
            instants_.push_back(inputCount_ + p);
            last = p;
        }
        sinceStep_ = instants_.empty() ? sinceStep_ + n : n - last;
    } else {
        sinceStep_ += n;
    }
    for (structGroup& g : groups_) {
        if (!g.used)
            continue;
        g.stepEnds.insert(g.stepEnds.end(), instants_.begin(), instants_.end());
        g.callCount = 0;
        std::fill(std::begin(g.callEnergy), std::end(g.callEnergy), 0.0);
    }
    for (unsigned off = 0; off < n; off += OctaveFilter::kChunk)
        runPiece(x + off, std::min(OctaveFilter::kChunk, n - off), true);

    for (structGroup& g : groups_) {
        for (unsigned l = 0; l < kLanes; ++l) {
            if (!g.active[l])
                continue;
            g.totalEnergy[l] += g.callEnergy[l];
            if (shortLeqLength != 0)
                g.shortLeq[l].emplace_back(g.callEnergy[l], g.callCount, false);
        }
        g.totalCount += g.callCount;
        if (statStep == 0 && !g.started && g.stepCount > 0) {
            // No statistics steps: start from the mean square of what this call brought.
            double mean[kLanes];
            for (unsigned l = 0; l < kLanes; ++l)
                mean[l] = g.stepEnergy[l] / static_cast<double>(g.stepCount);
            startGroup(g, mean, true);
        }
    }
}

Sonameter::structBandRef Sonameter::locate(unsigned band) const
{
    structBandRef ref;
    if (!bank_)
        return ref;
    if (band == kAuxBand) {
        if (auxType_ != FilterType::None) {
            ref.group = 0;
            ref.lane = static_cast<unsigned>(bank_->extraLane());
        }
    } else if (bandsPerOctave_ == 1 && band >= kFirstOctaveBand && band < kFirstOctaveBand + 12) {
        ref.group = static_cast<int>(bank_->bandLevel(band - kFirstOctaveBand));
        ref.lane = bank_->bandLane(band - kFirstOctaveBand);
    } else if (bandsPerOctave_ == 3 && band >= kFirstThirdOctaveBand && band < kFirstThirdOctaveBand + 36) {
        ref.group = static_cast<int>(bank_->bandLevel(band - kFirstThirdOctaveBand));
        ref.lane = bank_->bandLane(band - kFirstThirdOctaveBand);
    }
    return ref;
}

const std::vector<Leq>& Sonameter::getShortLeq(unsigned band) const
{
    static const std::vector<Leq> kNone;
    const structBandRef ref = locate(band);
    return ref.group < 0 ? kNone : groups_[static_cast<size_t>(ref.group)].shortLeq[ref.lane];
}

// Steps that ended in the input but whose last few samples are still in the bank's pipeline
// close now with what has come out.
void Sonameter::finishSteps(structGroup& g)
{
    for (; !g.stepEnds.empty(); g.stepEnds.pop_front())
        closeStep(g);
    if (!g.started && g.stepCount > 0) {
        // Less audio than one statistics step: start the time weighting from what there is.
        double mean[kLanes];
        for (unsigned i = 0; i < kLanes; ++i)
            mean[i] = g.stepEnergy[i] / static_cast<double>(g.stepCount);
        startGroup(g, mean, true);
    }
}

structBandTotals Sonameter::totalsOf(structGroup& g, unsigned l, bool moveLists)
{
    structBandTotals t;
    t.energy = g.totalEnergy[l];
    t.count = g.totalCount;
    if (g.isN[l] && g.haveStep) {
        t.haveExtremes = true;
        t.maxMeanSquare = g.stepMaxMeanSquare[l];
        t.minMeanSquare = g.stepMinMeanSquare[l];
    } else if (!g.isN[l] && g.haveTw) {
        t.haveExtremes = true;
        t.maxMeanSquare = g.twMax[l];
        t.minMeanSquare = g.twMin[l];
    }
    t.peakSquare = g.unscaled(l, g.peakSquare[l]);
    if (moveLists) {
        t.stepMeanSquares = std::move(g.stepMeanSquares[l]);
        t.shortLeq = std::move(g.shortLeq[l]);
        g.stepMeanSquares[l].clear();
        g.shortLeq[l].clear();
    } else {
        t.stepMeanSquares = g.stepMeanSquares[l];
        t.shortLeq = g.shortLeq[l];
    }
    return t;
}

bool Sonameter::getStatistics(unsigned band, float* leqDb, float* lminDb, float* lmaxDb,
                             std::vector<float>* percentilesDb, float* lpeakDb)
{
    const structBandRef ref = locate(band);
    if (ref.group < 0) {
        for (float* out : {leqDb, lminDb, lmaxDb, lpeakDb})
            if (out != nullptr)
                *out = Dsp::kFloorDb;
        if (percentilesDb != nullptr)
            percentilesDb->assign(percents_.size(), Dsp::kFloorDb);
        return false;
    }
    structGroup& g = groups_[static_cast<size_t>(ref.group)];
    finishSteps(g);
    const structBandTotals totals = totalsOf(g, ref.lane, false);
    bandLevels(totals, percents_, leqDb, lminDb, lmaxDb, percentilesDb, lpeakDb);
    return true;
}

structBandTotals Sonameter::takeBandTotals(unsigned band)
{
    const structBandRef ref = locate(band);
    if (ref.group < 0)
        return structBandTotals{};
    structGroup& g = groups_[static_cast<size_t>(ref.group)];
    finishSteps(g);
    return totalsOf(g, ref.lane, true);
}

void appendBandTotals(structBandTotals& totals, structBandTotals&& next)
{
    totals.energy += next.energy;
    totals.count += next.count;
    if (next.haveExtremes) {
        totals.maxMeanSquare = totals.haveExtremes ? std::max(totals.maxMeanSquare, next.maxMeanSquare)
                                                   : next.maxMeanSquare;
        totals.minMeanSquare = totals.haveExtremes ? std::min(totals.minMeanSquare, next.minMeanSquare)
                                                   : next.minMeanSquare;
        totals.haveExtremes = true;
    }
    totals.peakSquare = std::max(totals.peakSquare, next.peakSquare);
    if (totals.stepMeanSquares.empty())
        totals.stepMeanSquares = std::move(next.stepMeanSquares);
    else
        totals.stepMeanSquares.insert(totals.stepMeanSquares.end(), next.stepMeanSquares.begin(), next.stepMeanSquares.end());
    if (totals.shortLeq.empty())
        totals.shortLeq = std::move(next.shortLeq);
    else
        totals.shortLeq.insert(totals.shortLeq.end(), next.shortLeq.begin(), next.shortLeq.end());
}

void bandLevels(const structBandTotals& totals, const std::vector<double>& percents, float* leqDb, float* lminDb,
                float* lmaxDb, std::vector<float>* percentilesDb, float* lpeakDb)
{
    const double meanSquare = totals.count > 0 ? totals.energy / static_cast<double>(totals.count) : 0.0;
    const float leq = Dsp::powerToDb(meanSquare);
    const double lmax = totals.haveExtremes ? totals.maxMeanSquare : meanSquare;
    const double lmin = totals.haveExtremes ? totals.minMeanSquare : meanSquare;
    if (leqDb != nullptr)
        *leqDb = leq;
    if (lmaxDb != nullptr)
        *lmaxDb = Dsp::powerToDb(lmax);
    if (lminDb != nullptr)
        *lminDb = Dsp::powerToDb(lmin);
    if (lpeakDb != nullptr)
        *lpeakDb = Dsp::powerToDb(totals.peakSquare);
    if (percentilesDb != nullptr) {
        percentilesDb->assign(percents.size(), leq);
        if (!totals.stepMeanSquares.empty()) {
            // Selected on the mean squares themselves: the conversion to dB never decreases, so
            // the level exceeded N % of the time is the conversion of the mean square exceeded
            // N % of the time, and only the selected ones are converted.
            // Anything that is no positive number converts to the floor, as 0 does.
            std::vector<float> work(totals.stepMeanSquares);
            for (float& level : work)
                level = level > 0.0F ? level : 0.0F;
            exceedanceLevels(work, percents.data(), percents.size(), percentilesDb->data());
            for (float& level : *percentilesDb)
                level = Dsp::powerToDb(static_cast<double>(level));
        }
    }
}

} // namespace Sonalib
