// Multirate octave and third-octave filter bank.
#include "sonalib/octave_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include "sonalib/clones.h"

namespace Sonalib {

namespace {

// Where the kernels find one level's coefficients and states (the level itself is private).
struct OctaveFilterLevelView {
    const double (*b0)[4], (*b1)[4], (*b2)[4], (*a1)[4], (*a2)[4];
    double (*s1)[4], (*s2)[4], (*pipe)[4], (*y1)[4], (*y2)[4], (*diff)[4];
    double xPrev[2], ePrev[2];   // the level's inputs x[−2], x[−1] (and the extra input's)
    float* out;
    double maskMain[4], maskExtra[4], gain[4], scale[4];
};

constexpr double kG = 1.9952623149688795;   // 10^(3/10)
constexpr unsigned kHalfbandCoefficients = 7;
constexpr double kHalfbandTransition = 0.031;
constexpr unsigned kHalfbandBlock = 512;   // level 0's decimator pairs per block, see decimate
constexpr unsigned kHalfbandMinRun = 32;

// Half-band decimation by two: y[m] = (A0{x[2m+1]} + A1{x[2m]}) / 2, each branch a cascade of
// first-order all-pass sections at the low rate. Even coefficients belong to A0, odd ones to A1:
// A0 has one section more. Each section is v = (a·u + u') − a·v': its recursion (v' → v) is one
// multiply-add, so one decimator waits on itself for most of its time. Two decimators (two
// levels) therefore run side by side in four-lane vectors, lanes 0–1 the first decimator's A0
// and A1, lanes 2–3 the second's: half as many instructions per output and two recursions in
// flight. The first stage is A0's lone section beside a pure delay in the A1 lanes (coefficient
// 0: v = u', exactly), fed x[2m+1] and x[2m+2] of each decimator, two neighbouring samples that
// come in with one load each; its output holds A0's section output and x[2m], just what the
// three section pairs after it take. The four stages are software-pipelined: an iteration runs
// stage j on what stage j − 1 produced the iteration before, so one output's chain of sections
// does not run end to end inside an iteration. The pipeline fills at the start of a run and
// drains at its end, so every output is computed exactly as by one decimator alone and nothing
// is delayed. Two iterations' outputs are added across lanes in one instruction, giving two
// outputs of each decimator side by side. The states live in locals during the loop so they
// stay in registers; apX/apY keep each section's last input and output. The factor ½ is left
// out: level k's input is 2^k times the decimated signal and its output scale, 2^−k from
// construction, takes it back. Scaling by a power of two is exact, so the bands come out as if
// every output had been halved.

// One level's decimator in one call: pair p of the call is (x[2p − q], x[2p − q + 1]), q = 1
// when a sample was held from the call before (pair 0 then starts with it). Runs may cover
// the call's pairs in pieces; done counts the pairs run so far, out is where the next output goes.
struct HalfbandRun {
    double* apX;
    double* apY;
    const double* in;
    double held;
    unsigned q;
    double* out;
    unsigned pairs;
    unsigned done;

    double even(unsigned p) const { return p == 0 && q == 1 ? held : in[2 * p - q]; }
    double odd(unsigned p) const { return in[2 * p + 1 - q]; }
};

// m pairs of run a beside m pairs of run b, from where each stands; both advance by m.
inline __attribute__((always_inline)) void halfbandPair(const double* coefficients, HalfbandRun& a, HalfbandRun& b,
                                                         unsigned m)
{
    static_assert(kHalfbandCoefficients == 7, "one lone A0 section and three pairs");
    if (m == 0)
        return;
    const double c0 = coefficients[0];
    // The lone stage: A0's first section in lanes 0 and 2, the delay in lanes 1 and 3, which
    // starts out holding the first sample of the run's first pair.
    const v4d cl = {c0, 0.0, c0, 0.0};
    v4d pxl = {a.apX[0], a.even(a.done), b.apX[0], b.even(b.done)};
    v4d pyl = {a.apY[0], 0.0, b.apY[0], 0.0};
    v4d c[3], px[3], py[3];
    for (unsigned j = 0; j < 3; ++j) {
        const unsigned j1 = 2 * j + 1, j0 = 2 * j + 2;
        const double lanes[3][4] = {{coefficients[j0], coefficients[j1], coefficients[j0], coefficients[j1]},
                                    {a.apX[j0], a.apX[j1], b.apX[j0], b.apX[j1]},
                                    {a.apY[j0], a.apY[j1], b.apY[j0], b.apY[j1]}};
        loadV4(c[j], lanes[0]);
        loadV4(px[j], lanes[1]);
        loadV4(py[j], lanes[2]);
    }
    v4d w[3] = {};   // what stages 0, 1 and 2 produced in the previous iteration
    // Section on u, into v (vectors stay out of signatures by value, see clones.h).
    auto section = [](const v4d& k, v4d& x, v4d& y, const v4d& u, v4d& v) __attribute__((always_inline)) {
        v = (k * u + x) - k * y;
        x = u;
        y = v;
    };
    double* __restrict outA = a.out;
    double* __restrict outB = b.out;
    // Iteration i: later stages go first, each takes what the stage before left in the
    // previous iteration; stage 3 leaves its output in last. Stage 0 takes pair i of both runs,
    // u = (A's x[2i+1], A's x[2i+2], B's x[2i+1], B's x[2i+2]).
    auto iterate = [&](bool s0, bool s1, bool s2, bool s3, const v4d& u, v4d& last) __attribute__((always_inline)) {
        if (s3)
            section(c[2], px[2], py[2], w[2], last);
        if (s2)
            section(c[1], px[1], py[1], w[1], w[2]);
        if (s1)
            section(c[0], px[0], py[0], w[0], w[1]);
        if (s0)
            section(cl, pxl, pyl, u, w[0]);
    };
    // One iteration on the pairs' samples taken one by one (the first ones may start with a
    // held sample, the last one has no next pair), its output stored alone.
    auto single = [&](unsigned i) __attribute__((always_inline)) {
        const unsigned pa = a.done + i, pb = b.done + i;
        const bool next = i + 1 < m;
        v4d u = {};
        if (i < m)
            u = v4d{a.odd(pa), next ? a.even(pa + 1) : 0.0, b.odd(pb), next ? b.even(pb + 1) : 0.0};
        v4d v = {};
        iterate(i < m, i >= 1 && i - 1 < m, i >= 2 && i - 2 < m, i >= 3 && i - 3 < m, u, v);
        if (i >= 3) {
            outA[i - 3] = v[0] + v[1];
            outB[i - 3] = v[2] + v[3];
        }
    };
    // Stage k runs in iteration i when 0 ≤ i − k < m. In the steady part every stage runs and
    // the samples come straight from the inputs, two iterations a step.
    unsigned i = 0;
    for (; i < m && i < 3; ++i)
        single(i);
    if (i + 2 < m) {
        const double* xa = a.in + (2 * static_cast<size_t>(a.done + i) + 1 - a.q);
        const double* xb = b.in + (2 * static_cast<size_t>(b.done + i) + 1 - b.q);
        // Two loads joined in registers: through memory, the wide load would wait on the two
        // narrow stores before it.
        auto load = [](v4d& u, const double* pa, const double* pb) __attribute__((always_inline)) {
            v2d lo, hi;
            __builtin_memcpy(&lo, pa, sizeof lo);
            __builtin_memcpy(&hi, pb, sizeof hi);
            u = __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
        };
        for (; i + 2 < m; i += 2, xa += 4, xb += 4) {
            v4d u, early, late;
            load(u, xa, xb);
            iterate(true, true, true, true, u, early);
            load(u, xa + 2, xb + 2);
            iterate(true, true, true, true, u, late);
            // (A's output i − 3, A's i − 2, B's i − 3, B's i − 2)
            const v4d sums = __builtin_shufflevector(early, late, 0, 4, 2, 6) +
                             __builtin_shufflevector(early, late, 1, 5, 3, 7);
            const v2d sumsA = __builtin_shufflevector(sums, sums, 0, 1);
            const v2d sumsB = __builtin_shufflevector(sums, sums, 2, 3);
            __builtin_memcpy(outA + (i - 3), &sumsA, sizeof sumsA);
            __builtin_memcpy(outB + (i - 3), &sumsB, sizeof sumsB);
        }
    }
    for (; i < m + 3; ++i)
        single(i);
    a.apX[0] = pxl[0];
    a.apY[0] = pyl[0];
    b.apX[0] = pxl[2];
    b.apY[0] = pyl[2];
    for (unsigned j = 0; j < 3; ++j) {
        const unsigned j1 = 2 * j + 1, j0 = 2 * j + 2;
        a.apX[j0] = px[j][0];
        a.apX[j1] = px[j][1];
        b.apX[j0] = px[j][2];
        b.apX[j1] = px[j][3];
        a.apY[j0] = py[j][0];
        a.apY[j1] = py[j][1];
        b.apY[j0] = py[j][2];
        b.apY[j1] = py[j][3];
    }
    a.done += m;
    b.done += m;
    a.out += m;
    b.out += m;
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
        level.out.assign(static_cast<size_t>(capacity) * kLanes, 0.0F);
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
    for (unsigned st = 0; st < kStages; ++st)
        for (unsigned l = 0; l < kLanes; ++l) {
            level.a1f[st][l] = static_cast<float>(level.a1[st][l]);
            level.a2f[st][l] = static_cast<float>(level.a2[st][l]);
        }
    level.single = bandPass && poleMargin(level) >= kSinglePrecisionMargin;
}

double OctaveFilter::poleMargin(const structLevel& level)
{
    // Poles of 1 + a1·z^-1 + a2·z^-2: a complex pair at radius √a2, or two real ones.
    double margin = 1.0;
    for (unsigned st = 0; st < kStages; ++st)
        for (unsigned l = 0; l < kLanes; ++l) {
            const double a1 = level.a1[st][l], a2 = level.a2[st][l];
            const double disc = a1 * a1 - 4.0 * a2;
            const double radius = disc < 0.0 ? std::sqrt(a2) : (std::fabs(a1) + std::sqrt(disc)) / 2.0;
            margin = std::min(margin, 1.0 - radius);
        }
    return margin;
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
        for (unsigned s = 0; s < kStages; ++s)
            for (unsigned l = 0; l < kLanes; ++l)
                level.y1f[s][l] = level.y2f[s][l] = level.difff[s][l] = 0.0F;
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
// One sample of a band-pass level's four sections (see runBandPassLevel), on vectors of any
// width and precision: y[s] from stage s's input difference (in for stage 0, d[s − 1] after)
// and its last two outputs, newer[s] = y[n−1] and older[s] = y[n−2]; then d[s] becomes the
// next stage's difference y[s] − older[s]. The caller moves the outputs on.
template <class V>
inline __attribute__((always_inline)) void bandPassSections(const V& in, const V* a1, const V* a2, V* d,
                                                             const V* newer, const V* older, V* y)
{
    y[0] = (in - a2[0] * older[0]) - a1[0] * newer[0];
    y[1] = (d[0] - a2[1] * older[1]) - a1[1] * newer[1];
    y[2] = (d[1] - a2[2] * older[2]) - a1[2] * newer[2];
    y[3] = (d[2] - a2[3] * older[3]) - a1[3] * newer[3];
    for (unsigned s = 0; s < 3; ++s)
        d[s] = y[s] - older[s];
}

// One band-pass level's recursion in precision T: its feedback coefficients, states and the
// lanes' gains (times their output scales).
template <class T>
struct BandPassView {
    const T (*a1)[4], (*a2)[4];
    T (*y1)[4], (*y2)[4], (*diff)[4];
    T gain[4];
};
typedef BandPassView<float> SingleView;

// Two levels' recursions side by side in wide vectors W, as join(v, A's four lanes, B's four
// lanes) puts them: their feedback coefficients, states and gains in, and the states back out
// through split(v, A's, B's).
template <class W, class T, class Join>
inline __attribute__((always_inline)) void joinRecursions(const BandPassView<T>& a, const BandPassView<T>& b,
                                                           Join&& join, W* a1, W* a2, W* y1, W* y2, W* d, W& gain)
{
    for (unsigned s = 0; s < 4; ++s) {
        join(a1[s], a.a1[s], b.a1[s]);
        join(a2[s], a.a2[s], b.a2[s]);
        join(y1[s], a.y1[s], b.y1[s]);
        join(y2[s], a.y2[s], b.y2[s]);
    }
    for (unsigned s = 0; s < 3; ++s)
        join(d[s], a.diff[s], b.diff[s]);
    join(gain, a.gain, b.gain);
}
template <class W, class T, class Split>
inline __attribute__((always_inline)) void splitRecursions(BandPassView<T>& a, BandPassView<T>& b, Split&& split,
                                                            const W* y1, const W* y2, const W* d)
{
    for (unsigned s = 0; s < 4; ++s) {
        split(y1[s], a.y1[s], b.y1[s]);
        split(y2[s], a.y2[s], b.y2[s]);
    }
    for (unsigned s = 0; s < 3; ++s)
        split(d[s], a.diff[s], b.diff[s]);
}

// Two band-pass levels at once, samples [fromA, fromA + n) of level A (which may carry the extra
// lane) beside samples [fromB, fromB + n) of level B, each lane computed exactly as by
// runBandPassLevel. The two recursions are independent, so one's multiply-add latency hides behind
// the other's work; in eight-lane vectors (two levels' four lanes) the processor also issues half
// as many instructions per band sample. Lanes 0–3 are level A's, 4–7 level B's.
template <bool kExtraA>
inline __attribute__((always_inline)) void runBandPassPair(OctaveFilterLevelView& la, BandPassView<double>& ba,
                                                            const double* xa, const double* ea, unsigned fromA,
                                                            OctaveFilterLevelView& lb, BandPassView<double>& bb,
                                                            const double* xb, unsigned fromB, unsigned n)
{
    typedef long long v8i __attribute__((vector_size(64)));
    // Eight-lane vectors are kept out of signatures by value (ABI notes), as the four-lane ones.
    auto join = [](v8d& v, const double* lo, const double* hi) __attribute__((always_inline)) {
        __builtin_memcpy(&v, lo, 4 * sizeof(double));
        __builtin_memcpy(reinterpret_cast<double*>(&v) + 4, hi, 4 * sizeof(double));
    };
    // The halves are taken out in registers: through memory, the wide store would hold up the
    // narrow loads behind it.
    auto split = [](const v8d& v, double* lo, double* hi) __attribute__((always_inline)) {
        storeV4(lo, __builtin_shufflevector(v, v, 0, 1, 2, 3));
        storeV4(hi, __builtin_shufflevector(v, v, 4, 5, 6, 7));
    };
    v8d a1[4], a2[4], y1[4], y2[4], d[3], gain;
    joinRecursions(ba, bb, join, a1, a2, y1, y2, d, gain);
    const double zero[4] = {};
    v8d masks;
    join(masks, la.maskExtra, zero);
    const v8i extraLane = masks > 0.0;
    float* __restrict outA = la.out;
    float* __restrict outB = lb.out;
    auto step = [&](unsigned t, double dx, double de, double db) __attribute__((always_inline)) {
        v8d in = {dx, dx, dx, dx, db, db, db, db};
        if constexpr (kExtraA) {
            const v8d ve = {de, de, de, de, db, db, db, db};
            in = extraLane ? ve : in;
        }
        v8d y[4];
        bandPassSections(in, a1, a2, d, y1, y2, y);
        for (unsigned s = 0; s < 4; ++s) {
            y2[s] = y1[s];
            y1[s] = y[s];
        }
        const v8d g = y[3] * gain;
        storeNarrowed(outA + static_cast<size_t>(fromA + t) * 4, __builtin_shufflevector(g, g, 0, 1, 2, 3));
        storeNarrowed(outB + static_cast<size_t>(fromB + t) * 4, __builtin_shufflevector(g, g, 4, 5, 6, 7));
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
    splitRecursions(ba, bb, split, y1, y2, d);
}

// Four lanes of T, and their stores into the bank's float outputs.
template <class T>
struct LanesOf;
template <>
struct LanesOf<double> {
    typedef v4d V;
    typedef long long Mask __attribute__((vector_size(32)));
    static void put(float* p, const V& v) { storeNarrowed(p, v); }
};
template <>
struct LanesOf<float> {
    typedef v4f V;
    typedef int Mask __attribute__((vector_size(16)));
    static void put(float* p, const V& v) { __builtin_memcpy(p, &v, sizeof v); }
};

// Four lanes of T loaded and stored.
template <class T>
inline __attribute__((always_inline)) void loadLanes(typename LanesOf<T>::V& v, const T* p)
{
    __builtin_memcpy(&v, p, sizeof v);
}
template <class T>
inline __attribute__((always_inline)) void storeLanes(T* p, const typename LanesOf<T>::V& v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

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
// T is the precision of the recursion; the input differences are taken in double.
template <class T, bool kExtra>
inline __attribute__((always_inline)) void runBandPassLevel(OctaveFilterLevelView& lv, BandPassView<T>& bv,
                                                             const double* x, const double* e, unsigned from,
                                                             unsigned to)
{
    typedef typename LanesOf<T>::V V;
    V a1[4], a2[4], y1[4], y2[4], d[3], gain;
    for (unsigned s = 0; s < 4; ++s) {
        loadLanes<T>(a1[s], bv.a1[s]);
        loadLanes<T>(a2[s], bv.a2[s]);
        loadLanes<T>(y1[s], bv.y1[s]);
        loadLanes<T>(y2[s], bv.y2[s]);
    }
    for (unsigned s = 0; s < 3; ++s)
        loadLanes<T>(d[s], bv.diff[s]);
    loadLanes<T>(gain, bv.gain);
    typename LanesOf<T>::Mask extraLane;
    for (unsigned l = 0; l < 4; ++l)
        extraLane[l] = lv.maskExtra[l] > 0.0 ? -1 : 0;
    float* __restrict out = lv.out;
    // One sample, from the input differences dx (the bank's) and de (the extra lane's): each
    // lane's input is picked, not multiplied.
    auto step = [&](unsigned i, double dx, double de) __attribute__((always_inline)) {
        const T tx = static_cast<T>(dx);
        V in = {tx, tx, tx, tx};
        if constexpr (kExtra) {
            const T te = static_cast<T>(de);
            const V ve = {te, te, te, te};
            in = extraLane ? ve : in;
        }
        V y[4];
        bandPassSections(in, a1, a2, d, y1, y2, y);
        for (unsigned s = 0; s < 4; ++s) {
            y2[s] = y1[s];
            y1[s] = y[s];
        }
        LanesOf<T>::put(out + static_cast<size_t>(i) * 4, y[3] * gain);
    };
    // The input differences x[n] − x[n−2]: the first two of a call reach back into the previous
    // call; the rest come straight from the input, so no sample is carried through the loop.
    unsigned i = from;
    for (; i < to && i < 2; ++i)
        step(i, x[i] - lv.xPrev[i], e[i] - lv.ePrev[i]);
    for (; i < to; ++i)
        step(i, x[i] - x[i - 2], e[i] - e[i - 2]);
    for (unsigned s = 0; s < 4; ++s) {
        storeLanes<T>(bv.y1[s], y1[s]);
        storeLanes<T>(bv.y2[s], y2[s]);
    }
    for (unsigned s = 0; s < 3; ++s)
        storeLanes<T>(bv.diff[s], d[s]);
}

// runBandPassPair in single precision, lanes 0–3 level A's, 4–7 level B's, in one eight-float
// vector: half the width of the double pair's, so both levels' multiply-adds go at the rate of
// one four-double vector. In blocks of kPairBlock samples: first the input differences of the
// block, taken in double, rounded and stored side by side (A's, B's), four samples at a time;
// then the recursion, two samples an iteration, the newest and the older outputs trading
// registers instead of being copied.
constexpr unsigned kPairBlock = 512;

template <bool kExtraA>
inline __attribute__((always_inline)) void runBandPassPairSingle(OctaveFilterLevelView& la, SingleView& sa,
                                                                  const double* xa, const double* ea,
                                                                  unsigned fromA, OctaveFilterLevelView& lb,
                                                                  SingleView& sb, const double* xb, unsigned fromB,
                                                                  unsigned n)
{
    typedef int v8i __attribute__((vector_size(32)));
    auto join = [](v8f& v, const float* lo, const float* hi) __attribute__((always_inline)) {
        __builtin_memcpy(&v, lo, 4 * sizeof(float));
        __builtin_memcpy(reinterpret_cast<float*>(&v) + 4, hi, 4 * sizeof(float));
    };
    auto split = [](const v8f& v, float* lo, float* hi) __attribute__((always_inline)) {
        const v4f l = __builtin_shufflevector(v, v, 0, 1, 2, 3), h = __builtin_shufflevector(v, v, 4, 5, 6, 7);
        __builtin_memcpy(lo, &l, sizeof l);
        __builtin_memcpy(hi, &h, sizeof h);
    };
    v8f a1[4], a2[4], y1[4], y2[4], d[3], gain;
    joinRecursions(sa, sb, join, a1, a2, y1, y2, d, gain);
    v8i extraLane = {};
    for (unsigned l = 0; l < 4; ++l)
        extraLane[l] = la.maskExtra[l] > 0.0 ? -1 : 0;

    alignas(32) float pairs[2 * kPairBlock];   // per sample: A's input difference, then B's
    alignas(32) float extras[kPairBlock];      // per sample: the extra lane's

    // The recursion's values in a ring of twelve: the input and, per stage s, y[n−1] (newer),
    // y[n−2] (older) and, for s < 3, the next stage's difference d. A step writes y of stage 0
    // over the input, y of stage s over d of stage s − 1, d of stage s over the older y, and
    // loads the next input where stage 3's older y was: each value's role moves one place along
    // the ring (input → newer 0 → older 0 → d 0 → newer 1 → … → older 3 → input). Step k of
    // twelve therefore finds role j at ring[(j − k) mod 12], and twelve steps with the places
    // written into their code bring every value back to where it started without one register
    // copy (the compiler keeps the ring in registers). The arithmetic is bandPassSections'.
    enum : unsigned { kRing = 12 };
    v8f ring[kRing];
    ring[0] = v8f{};
    for (unsigned st = 0; st < 4; ++st) {
        ring[1 + 3 * st] = y1[st];
        ring[2 + 3 * st] = y2[st];
        if (st < 3)
            ring[3 + 3 * st] = d[st];
    }
    float* outA = nullptr;
    float* outB = nullptr;
    v8f held;   // an even step's outputs, stored with the odd step's after it
    // Sample t of the block as step k of the ring. kPaired: the outputs of steps 2j and 2j + 1
    // go out together, A's of both in one store and B's of both in another.
    auto step = [&]<unsigned k, bool kPaired>(std::integral_constant<unsigned, k>, std::bool_constant<kPaired>,
                                               unsigned t) __attribute__((always_inline)) {
        constexpr auto at = [](unsigned role) { return (role + kRing - k) % kRing; };
        // Both differences in one broadcast load, then spread: A's over lanes 0–3, B's over 4–7.
        double both;
        __builtin_memcpy(&both, pairs + 2 * t, sizeof both);
        const v4d repeated = {both, both, both, both};
        const v8f abab = (v8f)repeated;   // the same bits, as eight floats
        v8f& in = ring[at(0)];
        in = __builtin_shufflevector(abab, abab, 0, 0, 0, 0, 1, 1, 1, 1);
        if constexpr (kExtraA) {
            const float e = extras[t];
            const v8f ve = {e, e, e, e, e, e, e, e};
            in = extraLane ? ve : in;
        }
        for (unsigned st = 0; st < 4; ++st) {
            // y over the input (stage 0) or the previous stage's d, from its newer and older y.
            v8f& y = ring[at(3 * st)];
            y = (y - a2[st] * ring[at(3 * st + 2)]) - a1[st] * ring[at(3 * st + 1)];
        }
        for (unsigned st = 0; st < 3; ++st)   // d over the older y
            ring[at(3 * st + 2)] = ring[at(3 * st)] - ring[at(3 * st + 2)];
        const v8f g = ring[at(9)] * gain;
        if constexpr (!kPaired) {
            __builtin_memcpy(outA + static_cast<size_t>(t) * 4, &g, 4 * sizeof(float));
            __builtin_memcpy(outB + static_cast<size_t>(t) * 4, reinterpret_cast<const float*>(&g) + 4,
                             4 * sizeof(float));
        } else if constexpr (k % 2 == 0) {
            held = g;
        } else {
            const v8f a = __builtin_shufflevector(held, g, 0, 1, 2, 3, 8, 9, 10, 11);
            const v8f b = __builtin_shufflevector(held, g, 4, 5, 6, 7, 12, 13, 14, 15);
            __builtin_memcpy(outA + static_cast<size_t>(t - 1) * 4, &a, sizeof a);
            __builtin_memcpy(outB + static_cast<size_t>(t - 1) * 4, &b, sizeof b);
        }
    };
    // Twelve steps from t, the ring back in its places.
    auto twelve = [&]<unsigned... k>(std::integer_sequence<unsigned, k...>, unsigned t) __attribute__((always_inline)) {
        (step(std::integral_constant<unsigned, k>{}, std::true_type{}, t + k), ...);
    };
    for (unsigned done = 0; done < n;) {
        const unsigned m = std::min(kPairBlock, n - done);
        const unsigned i0 = fromA + done, j0 = fromB + done;
        unsigned t = 0;
        // A level's first two samples of a call take their differences from the previous call's
        // last inputs.
        for (; t < m && (i0 + t < 2 || j0 + t < 2); ++t) {
            const unsigned i = i0 + t, j = j0 + t;
            pairs[2 * t] = static_cast<float>(xa[i] - (i < 2 ? la.xPrev[i] : xa[i - 2]));
            pairs[2 * t + 1] = static_cast<float>(xb[j] - (j < 2 ? lb.xPrev[j] : xb[j - 2]));
            if constexpr (kExtraA)
                extras[t] = static_cast<float>(ea[i] - (i < 2 ? la.ePrev[i] : ea[i - 2]));
        }
        for (; t + 4 <= m; t += 4) {
            const size_t i = i0 + t, j = j0 + t;
            v4d now, before;
            loadV4(now, xa + i);
            loadV4(before, xa + i - 2);
            const v4d da = now - before;
            loadV4(now, xb + j);
            loadV4(before, xb + j - 2);
            const v4d db = now - before;
            // Rounded four at a time, then interleaved: A's and B's of samples t, t + 1, then of
            // t + 2, t + 3.
            const v4f fa = {static_cast<float>(da[0]), static_cast<float>(da[1]), static_cast<float>(da[2]),
                            static_cast<float>(da[3])};
            const v4f fb = {static_cast<float>(db[0]), static_cast<float>(db[1]), static_cast<float>(db[2]),
                            static_cast<float>(db[3])};
            const v4f early = __builtin_shufflevector(fa, fb, 0, 4, 1, 5);
            const v4f late = __builtin_shufflevector(fa, fb, 2, 6, 3, 7);
            __builtin_memcpy(pairs + 2 * t, &early, sizeof early);
            __builtin_memcpy(pairs + 2 * t + 4, &late, sizeof late);
            if constexpr (kExtraA) {
                loadV4(now, ea + i);
                loadV4(before, ea + i - 2);
                const v4d de = now - before;
                const v4f fe = {static_cast<float>(de[0]), static_cast<float>(de[1]), static_cast<float>(de[2]),
                                static_cast<float>(de[3])};
                __builtin_memcpy(extras + t, &fe, sizeof fe);
            }
        }
        for (; t < m; ++t) {
            const size_t i = i0 + t, j = j0 + t;
            pairs[2 * t] = static_cast<float>(xa[i] - xa[i - 2]);
            pairs[2 * t + 1] = static_cast<float>(xb[j] - xb[j - 2]);
            if constexpr (kExtraA)
                extras[t] = static_cast<float>(ea[i] - ea[i - 2]);
        }
        outA = la.out + static_cast<size_t>(i0) * 4;
        outB = lb.out + static_cast<size_t>(j0) * 4;
        t = 0;
        for (; t + kRing <= m; t += kRing)
            twelve(std::make_integer_sequence<unsigned, kRing>{}, t);
        // The rest one step at a time, each followed by turning the ring back.
        for (; t < m; ++t) {
            step(std::integral_constant<unsigned, 0>{}, std::false_type{}, t);
            const v8f last = ring[kRing - 1];
            for (unsigned r = kRing - 1; r > 0; --r)
                ring[r] = ring[r - 1];
            ring[0] = last;
        }
        done += m;
    }
    for (unsigned st = 0; st < 4; ++st) {
        y1[st] = ring[1 + 3 * st];
        y2[st] = ring[2 + 3 * st];
        if (st < 3)
            d[st] = ring[3 + 3 * st];
    }
    splitRecursions(sa, sb, split, y1, y2, d);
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
    float* __restrict out = lv.out;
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
        storeNarrowed(out + static_cast<size_t>(i) * 4, pipe[3] * scale);
    }
    for (unsigned s = 0; s < 4; ++s) {
        storeV4(lv.s1[s], s1[s]);
        storeV4(lv.s2[s], s2[s]);
        storeV4(lv.pipe[s], pipe[s]);
    }
}

// Runs r alone for m pairs: beside a silent decimator whose outputs go nowhere.
inline __attribute__((always_inline)) void halfbandAlone(const double* coefficients, HalfbandRun& r, unsigned m)
{
    static const double silence[2 * kHalfbandBlock] = {};
    double spareX[16] = {}, spareY[16] = {}, spareOut[kHalfbandBlock];
    for (unsigned done = 0; done < m;) {
        const unsigned piece = std::min(m - done, kHalfbandBlock);
        HalfbandRun quiet{spareX, spareY, silence, 0.0, 0, spareOut, piece, 0};
        halfbandPair(coefficients, r, quiet, piece);
        done += piece;
    }
}

// The decimators of one call, levels 0 to count − 1, each run to its end. Level 0's decimator
// (half of all the decimation) goes in blocks of kHalfbandBlock pairs; beside each block the
// levels below run on what has reached them, each when it has kHalfbandMinRun pairs or more
// to do, a stretch of one beside a stretch of the other. What no partner was there for runs
// alone (level 0's first block, the levels below at the end). Every output is computed as by
// its decimator alone, so neither the blocks nor the call lengths change any figure.
inline __attribute__((always_inline)) void decimate(const double* a, HalfbandRun* runs, unsigned count)
{
    if (count == 0)
        return;
    HalfbandRun& top = runs[0];
    // Pairs of level k whose samples level k − 1 has written.
    auto ready = [&](unsigned k) {
        return std::min(runs[k].pairs, (runs[k - 1].done + runs[k].q) / 2);
    };
    while (top.done < top.pairs) {
        const unsigned end = std::min(top.pairs, top.done + kHalfbandBlock);
        for (unsigned k = 1; k < count; ++k) {
            const unsigned upto = ready(k);
            if (upto - runs[k].done < kHalfbandMinRun)
                continue;
            const unsigned beside = std::min(upto - runs[k].done, end - top.done);
            halfbandPair(a, top, runs[k], beside);
            halfbandAlone(a, runs[k], upto - runs[k].done);
        }
        halfbandAlone(a, top, end - top.done);
    }
    for (unsigned k = 1; k < count; ++k)
        halfbandAlone(a, runs[k], runs[k].pairs - runs[k].done);
}

} // namespace

// Built for any x86-64 and, chosen at run time where the processor has them, with AVX2 and FMA
// and with AVX-512 (see clones.h).
//
// First the decimators (see decimate), so every level's input of this call is known; then
// the band filters, the levels in single precision and those in double apart: the first of
// them (which holds the most samples) side by side with each further one in turn, a stretch of
// the one beside a stretch of the other, and whatever is left of either alone. Every lane sees
// the same operations in the same order as when each level ran alone, so the outputs do not
// depend on the pairing.
SONALIB_CLONES
void OctaveFilter::process(const double* in, const double* extraIn, unsigned n)
{
    if (n > kChunk)   // the levels' buffers hold one chunk
        throw std::length_error("more samples than one chunk of the filter bank");
    const unsigned levelCount = static_cast<unsigned>(levels_.size());
    unsigned counts[kMaxLevels];
    counts[0] = n;
    HalfbandRun runs[kMaxLevels] = {};   // runs[k]: level k's decimator, into level k + 1
    for (unsigned k = 0; k + 1 < levelCount; ++k) {
        structLevel& level = levels_[k];
        const unsigned q = level.hasHeld ? 1 : 0;
        runs[k] = HalfbandRun{level.apX, level.apY, k == 0 ? in : level.in.data(), level.held, q,
                              levels_[k + 1].in.data(), (counts[k] + q) / 2, 0};
        counts[k + 1] = runs[k].pairs;
    }
    decimate(halfband_.data(), runs, levelCount - 1);
    for (unsigned k = 0; k + 1 < levelCount; ++k) {
        structLevel& level = levels_[k];
        if (counts[k] == 0)
            continue;   // nothing came: a held sample stays held
        level.hasHeld = (counts[k] + runs[k].q) % 2 == 1;
        if (level.hasHeld)
            level.held = runs[k].in[counts[k] - 1];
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

    // The band-pass levels' recursions: in single precision, and in double.
    SingleView singles[kMaxLevels];
    BandPassView<double> doubles[kMaxLevels];
    for (unsigned p = 0; p < pairableCount; ++p) {
        const unsigned k = pairable[p];
        structLevel& level = levels_[k];
        singles[k] = SingleView{level.a1f, level.a2f, level.y1f, level.y2f, level.difff, {}};
        doubles[k] = BandPassView<double>{level.a1, level.a2, level.y1, level.y2, level.diff, {}};
        for (unsigned l = 0; l < kLanes; ++l) {
            singles[k].gain[l] = static_cast<float>(views[k].gain[l]);
            doubles[k].gain[l] = views[k].gain[l];
        }
    }
    auto alone = [&](unsigned k, unsigned from, unsigned to) __attribute__((always_inline)) {
        const bool withExtra = k == 0 && extra;
        if (levels_[k].single) {
            if (withExtra)
                runBandPassLevel<float, true>(views[k], singles[k], xs[k], es[k], from, to);
            else
                runBandPassLevel<float, false>(views[k], singles[k], xs[k], es[k], from, to);
        } else if (withExtra) {
            runBandPassLevel<double, true>(views[k], doubles[k], xs[k], es[k], from, to);
        } else {
            runBandPassLevel<double, false>(views[k], doubles[k], xs[k], es[k], from, to);
        }
    };
    auto pair = [&](unsigned a, unsigned fromA, unsigned b, unsigned m) __attribute__((always_inline)) {
        const bool withExtra = a == 0 && extra;
        if (levels_[a].single) {
            if (withExtra)
                runBandPassPairSingle<true>(views[a], singles[a], xs[a], es[a], fromA, views[b], singles[b], xs[b], 0,
                                            m);
            else
                runBandPassPairSingle<false>(views[a], singles[a], xs[a], es[a], fromA, views[b], singles[b], xs[b], 0,
                                             m);
        } else if (withExtra) {
            runBandPassPair<true>(views[a], doubles[a], xs[a], es[a], fromA, views[b], doubles[b], xs[b], 0, m);
        } else {
            runBandPassPair<false>(views[a], doubles[a], xs[a], es[a], fromA, views[b], doubles[b], xs[b], 0,
                                   m);
        }
    };
    // Within each precision, the first level (which holds the most samples) side by side with
    // each further level in turn.
    for (const bool single : {true, false}) {
        unsigned members[kMaxLevels];
        unsigned memberCount = 0;
        for (unsigned p = 0; p < pairableCount; ++p)
            if (levels_[pairable[p]].single == single)
                members[memberCount++] = pairable[p];
        if (memberCount == 0)
            continue;
        const unsigned a = members[0];
        unsigned doneA = 0;
        for (unsigned p = 1; p < memberCount; ++p) {
            const unsigned b = members[p];
            const unsigned m = std::min(counts[b], counts[a] - doneA);
            if (m > 0)
                pair(a, doneA, b, m);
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
