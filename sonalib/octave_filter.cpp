// Multirate octave and third-octave filter bank.
#include "sonalib/octave_filter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sonalib/clones.h"

namespace Sonalib {

namespace {

// Where the kernels find one level's coefficients and states (the level itself is private).
struct OctaveFilterLevelView {
    const double (*b0)[4], (*b1)[4], (*b2)[4], (*a1)[4], (*a2)[4];
    double (*s1)[4], (*s2)[4], (*pipe)[4], (*y1)[4], (*y2)[4], (*diff)[4];
    double xPrev[2], ePrev[2];   // the level's inputs x[−2], x[−1] (and the extra input's)
    double* out;
    double maskMain[4], maskExtra[4], gain[4], scale[4];
};

constexpr double kG = 1.9952623149688795;   // 10^(3/10)
constexpr unsigned kHalfbandCoefficients = 7;
constexpr double kHalfbandTransition = 0.031;

// Half-band decimation by two: y[m] = (A0{x[2m+1]} + A1{x[2m]}) / 2, each branch a cascade of
// first-order all-pass sections at the low rate. Even coefficients belong to A0, odd ones to A1:
// A0 has one section more. That first A0 section runs alone; then the two branches run side by
// side in the two lanes of a vector (lane 0 A1 on the even sample, lane 1 A0), section after
// section. Each section is v = (a·u + u') − a·v': its recursion (v' → v) is one multiply-add.
// The four stages (the lone section, then the three pairs) are software-pipelined: an iteration
// runs stage j on what stage j − 1 produced the iteration before, so one output's chain of
// sections no longer runs end to end inside an iteration and the processor overlaps the
// stages. The pipeline fills at the start of a call and drains at its end, so every output is
// computed exactly as before and nothing is delayed. An odd sample left at the end is held for
// the next call. The states live in locals during the loop so they stay in registers; apX/apY
// keep each section's last input and output. The factor ½ is left out: level k's input is 2^k
// times the decimated signal and its output scale, 2^−k from construction, takes it back.
// Scaling by a power of two is exact, so the bands come out as if every output had been halved.
inline __attribute__((always_inline)) unsigned halfbandDecimate(const double* a, double* apX, double* apY, double& held,
                                                                bool& hasHeld, const double* in, unsigned n,
                                                                double* __restrict out)
{
    static_assert(kHalfbandCoefficients == 7, "one lone A0 section and three pairs");
    if (n == 0)
        return 0;
    const double c0 = a[0];
    double px0 = apX[0], py0 = apY[0];
    v2d c[3], px[3], py[3];
    for (unsigned j = 0; j < 3; ++j) {
        c[j] = v2d{a[2 * j + 1], a[2 * j + 2]};
        px[j] = v2d{apX[2 * j + 1], apX[2 * j + 2]};
        py[j] = v2d{apY[2 * j + 1], apY[2 * j + 2]};
    }
    // Pair m is (x[2m − q], x[2m − q + 1]) of this call's input, q = 1 when a sample was held
    // (pair 0 then starts with it).
    const unsigned q = hasHeld ? 1 : 0;
    const unsigned pairs = (n + q) / 2;
    v2d w[3] = {};   // what stages 0, 1 and 2 produced in the previous iteration
    auto section = [&](unsigned j, v2d u) __attribute__((always_inline)) {
        const v2d v = (c[j] * u + px[j]) - c[j] * py[j];
        px[j] = u;
        py[j] = v;
        return v;
    };
    // Iteration i; even is the first sample of pair i when stage 0 runs. Later stages go first:
    // each takes what the stage before left in the previous iteration.
    auto iterate = [&](unsigned i, bool s0, bool s1, bool s2, bool s3, double even) __attribute__((always_inline)) {
        if (s3) {
            const v2d v = section(2, w[2]);
            out[i - 3] = v[0] + v[1];
        }
        if (s2)
            w[2] = section(1, w[1]);
        if (s1)
            w[1] = section(0, w[0]);
        if (s0) {
            const double odd = in[2 * i - q + 1];
            const double v0 = (c0 * odd + px0) - c0 * py0;
            px0 = odd;
            py0 = v0;
            w[0] = v2d{even, v0};
        }
    };
    // Stage k runs in iteration i when 0 ≤ i − k < pairs.
    unsigned i = 0;
    for (; i < pairs && i < 3; ++i)
        iterate(i, true, i >= 1, i >= 2, false, i == 0 && q == 1 ? held : in[2 * i - q]);
    for (; i < pairs; ++i)
        iterate(i, true, true, true, true, in[2 * i - q]);
    for (; i < pairs + 3; ++i)
        iterate(i, false, i >= 1 && i - 1 < pairs, i >= 2 && i - 2 < pairs, i >= 3 && i - 3 < pairs, 0.0);
    hasHeld = (n + q) % 2 == 1;
    if (hasHeld)
        held = in[n - 1];
    apX[0] = px0;
    apY[0] = py0;
    for (unsigned j = 0; j < 3; ++j) {
        apX[2 * j + 1] = px[j][0];
        apX[2 * j + 2] = px[j][1];
        apY[2 * j + 1] = py[j][0];
        apY[2 * j + 2] = py[j][1];
    }
    return pairs;
}

} // namespace

static_assert(OctaveFilter::kLanes == 4 && OctaveFilter::kStages == 4, "the level kernels are written for 4 x 4");

double OctaveFilter::midbandHz(unsigned bandsPerOctave, unsigned band)
{
    // Third octaves start at x = −22 (6.3 Hz), octaves at x = −7 (8 Hz), relative to 1 kHz.
    if (bandsPerOctave == 3)
        return 1000.0 * std::pow(kG, (static_cast<double>(band) - 22.0) / 3.0);
    return 1000.0 * std::pow(kG, static_cast<double>(band) - 7.0);
}

double OctaveFilter::lowerEdgeHz(unsigned bandsPerOctave, unsigned band)
{
    return midbandHz(bandsPerOctave, band) * std::pow(kG, -0.5 / (bandsPerOctave == 3 ? 3.0 : 1.0));
}

double OctaveFilter::upperEdgeHz(unsigned bandsPerOctave, unsigned band)
{
    return midbandHz(bandsPerOctave, band) * std::pow(kG, 0.5 / (bandsPerOctave == 3 ? 3.0 : 1.0));
}

unsigned OctaveFilter::bandLevel(unsigned band) const
{
    // Third octaves: three bands per octave level. Octaves: three neighbouring octaves share the
    // level of the highest one (levels 0, 3, 6, 9); the levels between only decimate.
    return bandsPerOctave_ == 3 ? (35 - band) / 3 : 3 * ((11 - band) / 3);
}

unsigned OctaveFilter::bandLane(unsigned band) const
{
    return bandsPerOctave_ == 3 ? 2 - (35 - band) % 3 : 2 - (11 - band) % 3;
}

OctaveFilter::OctaveFilter(unsigned bandsPerOctave, double sampleRateHz) : bandsPerOctave_(bandsPerOctave)
{
    if (bandsPerOctave != 0 && bandsPerOctave != 1 && bandsPerOctave != 3)
        throw std::invalid_argument("the filter bank has octave or third-octave bands");
    if (bandsPerOctave != 0 && !(upperEdgeHz(bandsPerOctave, bandCount() - 1) < 0.49 * sampleRateHz))
        throw std::invalid_argument("sample rate too low for the top band of the filter bank");
    halfband_ = halfbandCoefficients(kHalfbandCoefficients, kHalfbandTransition);

    const unsigned levelCount = bandsPerOctave == 0 ? 1 : (bandsPerOctave == 3 ? 12 : 10);
    levels_.resize(levelCount);
    for (unsigned k = 0; k < levelCount; ++k) {
        structLevel& level = levels_[k];
        level.rateHz = sampleRateHz / std::pow(2.0, k);
        for (double& scale : level.outScale)
            scale = std::ldexp(1.0, -static_cast<int>(k));   // the decimators' factors ½
        const unsigned capacity = (kChunk >> k) + 1;
        if (k > 0)
            level.in.assign(capacity, 0.0);
        level.out.assign(static_cast<size_t>(capacity) * kLanes, 0.0);
    }
    for (unsigned b = 0; b < bandCount(); ++b) {
        structLevel& level = levels_[bandLevel(b)];
        setLane(level, bandLane(b),
                butterworthBandPass(kStages, lowerEdgeHz(bandsPerOctave, b), upperEdgeHz(bandsPerOctave, b),
                                    level.rateHz));
        mainMask_[bandLane(b)] = 1.0;
        level.filtered = true;
    }
    for (structLevel& level : levels_)
        chooseForm(level);
}

void OctaveFilter::setLane(structLevel& level, unsigned lane, const std::vector<structBiquad>& sections)
{
    if (sections.size() > kStages)
        throw std::invalid_argument("too many filter sections for one lane");
    for (unsigned s = 0; s < kStages; ++s) {
        // Missing sections pass the signal unchanged.
        const structBiquad c = s < sections.size() ? sections[s] : structBiquad{};
        level.b0[s][lane] = c.b0;
        level.b1[s][lane] = c.b1;
        level.b2[s][lane] = c.b2;
        level.a1[s][lane] = c.a1;
        level.a2[s][lane] = c.a2;
    }
}

void OctaveFilter::chooseForm(structLevel& level)
{
    bool bandPass = true;
    for (unsigned l = 0; l < kLanes; ++l) {
        double gain = 1.0;
        for (unsigned s = 0; s < kStages; ++s) {
            // Exact comparisons: the band-pass design writes 0 and −b0 (unused lanes are all 0).
            bandPass = bandPass && level.b1[s][l] == 0.0 && level.b2[s][l] == -level.b0[s][l];
            gain *= level.b0[s][l];
        }
        level.gain[l] = gain;
    }
    level.bandPassForm = bandPass;
}

void OctaveFilter::setExtraLane(const std::vector<structBiquad>& sections)
{
    int lane = -1;
    for (unsigned l = 0; l < kLanes && lane < 0; ++l)
        if (mainMask_[l] == 0.0)
            lane = static_cast<int>(l);
    if (extraLane_ >= 0)
        lane = extraLane_;
    if (lane < 0)
        throw std::invalid_argument("no free lane for the filtered channel");
    setLane(levels_[0], static_cast<unsigned>(lane), sections);
    chooseForm(levels_[0]);
    levels_[0].filtered = true;
    extraLane_ = lane;
    extraMask_[lane] = 1.0;
}

void OctaveFilter::setOutputScale(unsigned level, unsigned lane, double scale)
{
    if (level < levels_.size() && lane < kLanes)
        levels_[level].outScale[lane] = std::ldexp(scale, -static_cast<int>(level));
}

void OctaveFilter::reset()
{
    for (structLevel& level : levels_) {
        for (unsigned s = 0; s < kStages; ++s)
            for (unsigned l = 0; l < kLanes; ++l)
                level.s1[s][l] = level.s2[s][l] = level.pipe[s][l] = 0.0;
        for (unsigned s = 0; s < kStages; ++s)
            for (unsigned l = 0; l < kLanes; ++l)
                level.y1[s][l] = level.y2[s][l] = level.diff[s][l] = 0.0;
        level.x1 = level.x2 = level.e1 = level.e2 = 0.0;
        for (unsigned i = 0; i < 16; ++i)
            level.apX[i] = level.apY[i] = 0.0;
        level.held = 0.0;
        level.hasHeld = false;
        level.outCount = 0;
    }
}

namespace {

// The sections of all lanes of one level, software-pipelined: stage s works on the value stage
// s−1 produced one sample earlier, so the four stages of an iteration do not wait for each
// other and only each section's own recursion limits the speed. The bank's output is thereby
// delayed by kStages − 1 samples of the level's rate, a pure delay that no level depends on.
// Recursion forbids vectorising along time, so the lanes (bands) are the vector.
//
// Band-pass form, direct form I: stage s gets y_{s−1}[n−1] − y_{s−1}[n−3] (d, kept from the
// sample before; for stage 0 the input difference x[n] − x[n−2]) and computes
// y = d − a2·y[n−2] − a1·y[n−1], one multiply-add of recursion per sample. A lane's gain (the
// product of its sections' b0) multiplies the last stage's output, so a lane's input is the
// plain difference, picked per lane from the bank's or the extra input without a multiply.
template <bool kExtra>
inline __attribute__((always_inline)) void runBandPassLevel(OctaveFilterLevelView& lv, const double* x,
                                                             const double* e, unsigned from, unsigned to)
{
    typedef long long v4i __attribute__((vector_size(32)));
    v4d a1[4], a2[4], y1[4], y2[4], d[3], gain;
    v4i extraLane;
    for (unsigned s = 0; s < 4; ++s) {
        loadV4(a1[s], lv.a1[s]);
        loadV4(a2[s], lv.a2[s]);
        loadV4(y1[s], lv.y1[s]);
        loadV4(y2[s], lv.y2[s]);
    }
    for (unsigned s = 0; s < 3; ++s)
        loadV4(d[s], lv.diff[s]);
    {
        v4d ge;
        loadV4(ge, lv.maskExtra);
        extraLane = ge > 0.0;
    }
    loadV4(gain, lv.gain);
    double* __restrict out = lv.out;
    // One sample, from the input differences dx (the bank's) and de (the extra lane's): each
    // lane's input is picked, not multiplied.
    auto step = [&](unsigned i, double dx, double de) __attribute__((always_inline)) {
        v4d in = {dx, dx, dx, dx};
        if constexpr (kExtra) {
            const v4d ve = {de, de, de, de};
            in = extraLane ? ve : in;
        }
        v4d y[4];
        y[0] = (in - a2[0] * y2[0]) - a1[0] * y1[0];
        y[1] = (d[0] - a2[1] * y2[1]) - a1[1] * y1[1];
        y[2] = (d[1] - a2[2] * y2[2]) - a1[2] * y1[2];
        y[3] = (d[2] - a2[3] * y2[3]) - a1[3] * y1[3];
        for (unsigned s = 0; s < 3; ++s)
            d[s] = y[s] - y2[s];
        for (unsigned s = 0; s < 4; ++s) {
            y2[s] = y1[s];
            y1[s] = y[s];
        }
        storeV4(out + static_cast<size_t>(i) * 4, y[3] * gain);
    };
    // The input differences x[n] − x[n−2]: the first two of a call reach back into the previous
    // call; the rest come straight from the input, so no sample is carried through the loop.
    unsigned i = from;
    for (; i < to && i < 2; ++i)
        step(i, x[i] - lv.xPrev[i], e[i] - lv.ePrev[i]);
    for (; i < to; ++i)
        step(i, x[i] - x[i - 2], e[i] - e[i - 2]);
    for (unsigned s = 0; s < 4; ++s) {
        storeV4(lv.y1[s], y1[s]);
        storeV4(lv.y2[s], y2[s]);
    }
    for (unsigned s = 0; s < 3; ++s)
        storeV4(lv.diff[s], d[s]);
}

// Two band-pass levels at once, samples [fromA, fromA + n) of level A (which may carry the extra
// lane) beside samples [fromB, fromB + n) of level B, each lane computed exactly as by
// runBandPassLevel. The two recursions are independent, so one's multiply-add latency hides behind
// the other's work; in eight-lane vectors (two levels' four lanes) the processor also issues half
// as many instructions per band sample. Lanes 0–3 are level A's, 4–7 level B's.
template <bool kExtraA>
inline __attribute__((always_inline)) void runBandPassPair(OctaveFilterLevelView& la, const double* xa,
                                                            const double* ea, unsigned fromA,
                                                            OctaveFilterLevelView& lb, const double* xb,
                                                            unsigned fromB, unsigned n)
{
    typedef long long v8i __attribute__((vector_size(64)));
    // Eight-lane vectors are kept out of signatures by value (ABI notes), as the four-lane ones.
    auto join = [](v8d& v, const double* lo, const double* hi) __attribute__((always_inline)) {
        __builtin_memcpy(&v, lo, 4 * sizeof(double));
        __builtin_memcpy(reinterpret_cast<double*>(&v) + 4, hi, 4 * sizeof(double));
    };
    auto split = [](const v8d& v, double* lo, double* hi) __attribute__((always_inline)) {
        __builtin_memcpy(lo, &v, 4 * sizeof(double));
        __builtin_memcpy(hi, reinterpret_cast<const double*>(&v) + 4, 4 * sizeof(double));
    };
    v8d a1[4], a2[4], y1[4], y2[4], d[3], gain;
    for (unsigned s = 0; s < 4; ++s) {
        join(a1[s], la.a1[s], lb.a1[s]);
        join(a2[s], la.a2[s], lb.a2[s]);
        join(y1[s], la.y1[s], lb.y1[s]);
        join(y2[s], la.y2[s], lb.y2[s]);
    }
    for (unsigned s = 0; s < 3; ++s)
        join(d[s], la.diff[s], lb.diff[s]);
    join(gain, la.gain, lb.gain);
    const double zero[4] = {};
    v8d masks;
    join(masks, la.maskExtra, zero);
    const v8i extraLane = masks > 0.0;
    double* __restrict outA = la.out;
    double* __restrict outB = lb.out;
    auto step = [&](unsigned t, double dx, double de, double db) __attribute__((always_inline)) {
        v8d in = {dx, dx, dx, dx, db, db, db, db};
        if constexpr (kExtraA) {
            const v8d ve = {de, de, de, de, db, db, db, db};
            in = extraLane ? ve : in;
        }
        v8d y[4];
        y[0] = (in - a2[0] * y2[0]) - a1[0] * y1[0];
        y[1] = (d[0] - a2[1] * y2[1]) - a1[1] * y1[1];
        y[2] = (d[1] - a2[2] * y2[2]) - a1[2] * y1[2];
        y[3] = (d[2] - a2[3] * y2[3]) - a1[3] * y1[3];
        for (unsigned s = 0; s < 3; ++s)
            d[s] = y[s] - y2[s];
        for (unsigned s = 0; s < 4; ++s) {
            y2[s] = y1[s];
            y1[s] = y[s];
        }
        split(y[3] * gain, outA + static_cast<size_t>(fromA + t) * 4, outB + static_cast<size_t>(fromB + t) * 4);
    };
    // As in runBandPassLevel, a level's first two samples of a call take their differences from
    // the previous call's last inputs.
    const unsigned first = fromA < fromB ? fromA : fromB;
    const unsigned head = first >= 2 ? 0 : (2 - first < n ? 2 - first : n);
    unsigned t = 0;
    for (; t < head; ++t) {
        const unsigned i = fromA + t, j = fromB + t;
        step(t, xa[i] - (i < 2 ? la.xPrev[i] : xa[i - 2]), ea[i] - (i < 2 ? la.ePrev[i] : ea[i - 2]),
             xb[j] - (j < 2 ? lb.xPrev[j] : xb[j - 2]));
    }
    for (; t < n; ++t) {
        const unsigned i = fromA + t, j = fromB + t;
        step(t, xa[i] - xa[i - 2], ea[i] - ea[i - 2], xb[j] - xb[j - 2]);
    }
    for (unsigned s = 0; s < 4; ++s) {
        split(y1[s], la.y1[s], lb.y1[s]);
        split(y2[s], la.y2[s], lb.y2[s]);
    }
    for (unsigned s = 0; s < 3; ++s)
        split(d[s], la.diff[s], lb.diff[s]);
}

// Any sections (the extra lane's low-pass, high-pass, band-stop or none), transposed direct
// form II, grouped so that y feeds one multiply-add per state: y → s1 → y is two of them.
inline __attribute__((always_inline)) void runGeneralLevel(OctaveFilterLevelView& lv, const double* x,
                                                            const double* e, unsigned count)
{
    v4d b0[4], b1[4], b2[4], a1[4], a2[4], s1[4], s2[4], pipe[4], gm, ge, scale;
    for (unsigned s = 0; s < 4; ++s) {
        loadV4(b0[s], lv.b0[s]);
        loadV4(b1[s], lv.b1[s]);
        loadV4(b2[s], lv.b2[s]);
        loadV4(a1[s], lv.a1[s]);
        loadV4(a2[s], lv.a2[s]);
        loadV4(s1[s], lv.s1[s]);
        loadV4(s2[s], lv.s2[s]);
        loadV4(pipe[s], lv.pipe[s]);
    }
    loadV4(gm, lv.maskMain);
    loadV4(ge, lv.maskExtra);
    loadV4(scale, lv.scale);
    double* __restrict out = lv.out;
    for (unsigned i = 0; i < count; ++i) {
        v4d in[4];
        in[0] = x[i] * gm + e[i] * ge;
        in[1] = pipe[0];
        in[2] = pipe[1];
        in[3] = pipe[2];
        for (unsigned s = 0; s < 4; ++s) {
            const v4d y = b0[s] * in[s] + s1[s];
            s1[s] = (b1[s] * in[s] + s2[s]) - a1[s] * y;
            s2[s] = b2[s] * in[s] - a2[s] * y;
            pipe[s] = y;
        }
        storeV4(out + static_cast<size_t>(i) * 4, pipe[3] * scale);
    }
    for (unsigned s = 0; s < 4; ++s) {
        storeV4(lv.s1[s], s1[s]);
        storeV4(lv.s2[s], s2[s]);
        storeV4(lv.pipe[s], pipe[s]);
    }
}

} // namespace

// Built for any x86-64 and, chosen at run time where the processor has them, with AVX2 and FMA
// and with AVX-512 (see clones.h).
//
// First the decimators run down the levels, so every level's input of this call is known; then
// the band filters: the first band-pass level (level 0, which holds the most samples) side by
// side with each further band-pass level in turn, a stretch of the one beside a stretch of the
// other, and whatever is left of either alone. Every lane sees the same operations in the same
// order as when each level ran alone, so the outputs do not depend on the pairing.
SONALIB_CLONES
void OctaveFilter::process(const double* in, const double* extraIn, unsigned n)
{
    if (n > kChunk)   // the levels' buffers hold one chunk
        throw std::length_error("more samples than one chunk of the filter bank");
    const unsigned levelCount = static_cast<unsigned>(levels_.size());
    unsigned counts[kMaxLevels];
    counts[0] = n;
    for (unsigned k = 0; k + 1 < levelCount; ++k) {
        structLevel& level = levels_[k];
        const double* x = k == 0 ? in : level.in.data();
        counts[k + 1] = halfbandDecimate(halfband_.data(), level.apX, level.apY, level.held, level.hasHeld, x,
                                         counts[k], levels_[k + 1].in.data());
    }

    OctaveFilterLevelView views[kMaxLevels];
    const double* xs[kMaxLevels];
    const double* es[kMaxLevels];
    unsigned pairable[kMaxLevels];
    unsigned pairableCount = 0;
    const bool extra = extraLane_ >= 0;
    for (unsigned k = 0; k < levelCount; ++k) {
        structLevel& level = levels_[k];
        level.outCount = level.filtered ? counts[k] : 0;
        if (!level.filtered)
            continue;   // decimation only
        const double* x = k == 0 ? in : level.in.data();
        const bool levelExtra = k == 0 && extra;
        xs[k] = x;
        es[k] = levelExtra && extraIn != nullptr ? extraIn : x;
        OctaveFilterLevelView& lv = views[k];
        lv.b0 = level.b0;
        lv.b1 = level.b1;
        lv.b2 = level.b2;
        lv.a1 = level.a1;
        lv.a2 = level.a2;
        lv.s1 = level.s1;
        lv.s2 = level.s2;
        lv.pipe = level.pipe;
        lv.y1 = level.y1;
        lv.y2 = level.y2;
        lv.diff = level.diff;
        lv.xPrev[0] = level.x2;
        lv.xPrev[1] = level.x1;
        lv.ePrev[0] = level.e2;
        lv.ePrev[1] = level.e1;
        lv.out = level.out.data();
        for (unsigned l = 0; l < kLanes; ++l) {
            lv.maskMain[l] = levelExtra ? mainMask_[l] : 1.0;
            lv.maskExtra[l] = levelExtra ? extraMask_[l] : 0.0;
            lv.gain[l] = level.gain[l] * level.outScale[l];
            lv.scale[l] = level.outScale[l];
        }
        if (level.bandPassForm)
            pairable[pairableCount++] = k;
        else
            runGeneralLevel(lv, xs[k], es[k], counts[k]);
    }

    auto alone = [&](unsigned k, unsigned from, unsigned to) __attribute__((always_inline)) {
        if (k == 0 && extra)
            runBandPassLevel<true>(views[k], xs[k], es[k], from, to);
        else
            runBandPassLevel<false>(views[k], xs[k], es[k], from, to);
    };
    if (pairableCount > 0) {
        const unsigned a = pairable[0];
        unsigned doneA = 0;
        for (unsigned p = 1; p < pairableCount; ++p) {
            const unsigned b = pairable[p];
            const unsigned m = std::min(counts[b], counts[a] - doneA);
            if (m > 0) {
                if (a == 0 && extra)
                    runBandPassPair<true>(views[a], xs[a], es[a], doneA, views[b], xs[b], 0, m);
                else
                    runBandPassPair<false>(views[a], xs[a], es[a], doneA, views[b], xs[b], 0, m);
            }
            doneA += m;
            alone(b, m, counts[b]);
        }
        alone(a, doneA, counts[a]);
    }

    // Each band-pass level's last two inputs, for the next call's first differences.
    for (unsigned p = 0; p < pairableCount; ++p) {
        structLevel& level = levels_[pairable[p]];
        const unsigned c = counts[pairable[p]];
        const double* x = xs[pairable[p]];
        const double* e = es[pairable[p]];
        if (c >= 2) {
            level.x2 = x[c - 2];
            level.x1 = x[c - 1];
            level.e2 = e[c - 2];
            level.e1 = e[c - 1];
        } else if (c == 1) {
            level.x2 = level.x1;
            level.x1 = x[0];
            level.e2 = level.e1;
            level.e1 = e[0];
        }
    }
}

} // namespace Sonalib
