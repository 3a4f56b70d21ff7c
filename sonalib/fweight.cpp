// A and C weighting filters: bilinear low-frequency part, matched and fitted high-frequency part.
#include "sonalib/fweight.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>

#include "sonalib/clones.h"

namespace Sonalib {

namespace {

constexpr double kPi = std::numbers::pi;
// Pole frequencies of IEC 61672-1 (computed from the standard's design points, not rounded).
constexpr double kF1 = 20.59899705756815;
constexpr double kF2 = 107.65264864304629;
constexpr double kF3 = 737.8622307362901;
constexpr double kF4 = 12194.217147998006;

// Analog magnitudes (squared) of the weighting parts at frequencyHz.
double analogLowSq(double f) { return std::pow(f * f / (f * f + kF1 * kF1), 2.0); }
double analogHighSq(double f) { return std::pow(kF4 * kF4 / (f * f + kF4 * kF4), 2.0); }

// Bilinear section s² / ((s + a)(s + b)) with the poles pre-warped to their own frequencies.
structBiquad highPassPair(double faHz, double fbHz, double fs)
{
    const double a = std::tan(kPi * faHz / fs);
    const double b = std::tan(kPi * fbHz / fs);
    const double pa = (1.0 - a) / (1.0 + a);
    const double pb = (1.0 - b) / (1.0 + b);
    structBiquad s;
    s.b0 = 1.0;
    s.b1 = -2.0;
    s.b2 = 1.0;
    s.a1 = -(pa + pb);
    s.a2 = pa * pb;
    return s;
}

// Plain bilinear ω4² / (s + ω4)², only used if the fit fails (it does not at usual rates).
structBiquad bilinearHigh(double fs)
{
    const double a = std::tan(kPi * kF4 / fs);
    const double p = (1.0 - a) / (1.0 + a);
    structBiquad s;
    s.b0 = 1.0;
    s.b1 = 2.0;
    s.b2 = 1.0;
    s.a1 = -2.0 * p;
    s.a2 = p * p;
    return s;
}

double magSq(const structBiquad& s, double f, double fs) { return std::norm(biquadResponse(s, f, fs)); }

// Recovers a real second-order polynomial c0 + c1 z^-1 + c2 z^-2 from the coefficients of its
// squared magnitude |C(e^jw)|^2 = P0·cos²(w/2) + P1·sin²(w/2) + P2·sin²(w), where
// P0 = (c0+c1+c2)², P1 = (c0−c1+c2)², P2 = −4·c0·c2. Returns false when no real one exists.
bool polynomialFromMagnitude(double p0, double p1, double p2, double c[3])
{
    if (p0 < 0.0 || p1 < 0.0)
        return false;
    const double r0 = std::sqrt(p0);
    const double r1 = std::sqrt(p1);
    const double w = (r0 + r1) / 2.0;
    const double disc = w * w + p2;
    if (disc < 0.0)
        return false;
    c[0] = (w + std::sqrt(disc)) / 2.0;
    c[1] = (r0 - r1) / 2.0;
    c[2] = w - c[0];
    return true;
}

// The high section: a second-order section whose squared magnitude, times the digital low part's,
// equals the analog |low·high|² at DC, Nyquist and three frequencies between (0.1875, 0.333
// and 0.458 of the sample rate, 9, 16 and 22 kHz at 48 kHz). With both polynomials written in
// the form above the five conditions are linear: T(w)·|A|² = |B|² with A's DC term fixed at 1.
// Falls back to the bilinear section when the fit has no real solution.
structBiquad fittedHigh(const structBiquad& low, double fs)
{
    auto target = [&](double f) { return analogHighSq(f) * analogLowSq(f) / magSq(low, f, fs); };
    auto phis = [&](double f, double ph[3]) {
        const double w = 2.0 * kPi * f / fs;
        ph[0] = std::pow(std::cos(w / 2.0), 2.0);
        ph[1] = std::pow(std::sin(w / 2.0), 2.0);
        ph[2] = 4.0 * ph[0] * ph[1];
    };
    const double t0 = target(1e-3 * fs / 48000.0);
    const double tn = target(fs / 2.0);
    // Unknowns A1, A2, B2 (B0 = t0·A0 with A0 = 1, B1 = tn·A1):
    // t·(φ0 + A1·φ1 + A2·φ2) = t0·φ0 + tn·A1·φ1 + B2·φ2.
    const double fractions[3] = {0.1875, 1.0 / 3.0, 22000.0 / 48000.0};
    double m[3][4];
    for (int i = 0; i < 3; ++i) {
        const double f = fractions[i] * fs;
        double ph[3];
        phis(f, ph);
        const double t = target(f);
        m[i][0] = (t - tn) * ph[1];
        m[i][1] = t * ph[2];
        m[i][2] = -ph[2];
        m[i][3] = (t0 - t) * ph[0];
    }
    // Gaussian elimination with partial pivoting.
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                pivot = r;
        for (int k = 0; k < 4; ++k)
            std::swap(m[col][k], m[pivot][k]);
        for (int r = 0; r < 3; ++r) {
            if (r == col)
                continue;
            const double factor = m[r][col] / m[col][col];
            for (int k = col; k < 4; ++k)
                m[r][k] -= factor * m[col][k];
        }
    }
    const double a1Sq = m[0][3] / m[0][0];
    const double a2Sq = m[1][3] / m[1][1];
    const double b2Sq = m[2][3] / m[2][2];
    double a[3];
    double b[3];
    if (!std::isfinite(a1Sq + a2Sq + b2Sq) || !polynomialFromMagnitude(1.0, a1Sq, a2Sq, a) ||
        !polynomialFromMagnitude(t0, tn * a1Sq, b2Sq, b) || a[0] == 0.0)
        return bilinearHigh(fs);
    structBiquad s;
    s.b0 = b[0] / a[0];
    s.b1 = b[1] / a[0];
    s.b2 = b[2] / a[0];
    s.a1 = a[1] / a[0];
    s.a2 = a[2] / a[0];
    // Both poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
    if (!(std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 + s.a2))
        return bilinearHigh(fs);
    return s;
}

// The sections in direct form I. Each section's recursion is a single multiply-add on its last
// output; its numerator reads only its input's past and the newest input. The loop is
// software-pipelined: in one iteration the low section takes sample n, the high section the low
// section's output of sample n−1 and the mid section the high section's of sample n−2, so the
// three are independent within the iteration and only their own recursions limit the speed.
// Every call drains the pipeline, so results do not depend on how the input is cut. state:
// x[n-1], x[n-1] − x[n-2], then each section's y[n-1], y[n-2] (low, high, mid); a section's
// input history is the previous section's output history.
struct structWeightingPipe {
    const structFWeightRun& c;
    // Histories in pairs (p, q): after an even number of samples p is the newer value, after
    // an odd number q. Each step writes the new values over the older ones, so the histories
    // change roles instead of being copied.
    double x1, dx1, lp, lq;   // low: last input and its difference, output history
    double hxp, hxq, hp, hq;  // high: input and output history
    double m1, dm1, mp, mq;   // mid: as low

    structWeightingPipe(const structFWeightRun& coefficients, const double* st)
        : c(coefficients), x1(st[0]), dx1(st[1]), lp(st[2]), lq(st[3]), hxp(st[2]), hxq(st[3]), hp(st[4]),
          hq(st[5]), m1(st[4]), dm1(st[4] - st[5]), mp(st[6]), mq(st[7])
    {
    }
    // (1 − z^-1)² as (x − x1) − (x1 − x2): first differences of close values are exact, and
    // each one is computed once.
    static inline __attribute__((always_inline)) double secondDifference(double x, double& last, double& diff,
                                                                         double a1, double a2, double& y1, double& y2)
    {
        const double d = x - last;
        const double y = ((d - diff) - a2 * y2) - a1 * y1;
        last = x;
        diff = d;
        y2 = y;
        return y;
    }
    template <bool kOdd>
    inline __attribute__((always_inline)) double low(double x)
    {
        return kOdd ? secondDifference(x, x1, dx1, c.a1Low, c.a2Low, lq, lp)
                    : secondDifference(x, x1, dx1, c.a1Low, c.a2Low, lp, lq);
    }
    template <bool kOdd>
    inline __attribute__((always_inline)) double mid(double u)
    {
        return kOdd ? secondDifference(u, m1, dm1, c.a1Mid, c.a2Mid, mq, mp)
                    : secondDifference(u, m1, dm1, c.a1Mid, c.a2Mid, mp, mq);
    }
    static inline __attribute__((always_inline)) double fitted(const structFWeightRun& k, double u, double& u1,
                                                               double& u2, double& y1, double& y2)
    {
        const double y = ((u + k.h1 * u1 + k.h2 * u2) - k.a2High * y2) - k.a1High * y1;
        u2 = u;
        y2 = y;
        return y;
    }
    template <bool kOdd>
    inline __attribute__((always_inline)) double high(double u)
    {
        return kOdd ? fitted(c, u, hxq, hxp, hq, hp) : fitted(c, u, hxp, hxq, hp, hq);
    }
};

// Runs C (kMid false: low and high) or A (all three) over count samples and hands
// sink(i, high[i], mid[i]) every output (mid 0 for C). In iteration n the low section takes
// sample n, the high section the low output n−1, the mid section the high output n−2. Each
// section's state is in the roles of its own sample count's parity.
template <bool kMid, typename Sink>
inline __attribute__((always_inline)) void runWeighting(const structFWeightRun& c, double* state, const float* in,
                                                        unsigned count, Sink&& sink)
{
    structWeightingPipe w(c, state);
    auto x = [&](unsigned i) { return static_cast<double>(in[i]); };
    unsigned n = 0;
    if (kMid && count >= 4) {
        // Prologue: low 0, 1; high 0.  Steady pairs: (mid even, high odd, low even), then
        // (mid odd, high even, low odd).  Epilogue drains high and mid.
        double l = w.low<false>(x(0));
        double h = w.high<false>(l);
        l = w.low<true>(x(1));
        for (n = 2; n + 1 < count; n += 2) {
            sink(n - 2, h, w.mid<false>(h));
            h = w.high<true>(l);
            l = w.low<false>(x(n));
            sink(n - 1, h, w.mid<true>(h));
            h = w.high<false>(l);
            l = w.low<true>(x(n + 1));
        }
        // Low has run to n − 1, high to n − 2, mid to n − 3 (n even).
        sink(n - 2, h, w.mid<false>(h));
        h = w.high<true>(l);
        sink(n - 1, h, w.mid<true>(h));
    } else if (!kMid && count >= 3) {
        // Prologue: low 0.  Steady pairs: (high even, low odd), then (high odd, low even).
        double l = w.low<false>(x(0));
        for (n = 1; n + 1 < count; n += 2) {
            sink(n - 1, w.high<false>(l), 0.0);
            l = w.low<true>(x(n));
            sink(n, w.high<true>(l), 0.0);
            l = w.low<false>(x(n + 1));
        }
        // Low has run to n − 1, high to n − 2 (n odd).
        sink(n - 1, w.high<false>(l), 0.0);
    }
    // The rest (all of a short call, at most one sample of a long one) one sample at a time,
    // every section at sample n.
    for (; n < count; ++n) {
        double h, m = 0.0;
        if (n % 2 == 0) {
            h = w.high<false>(w.low<false>(x(n)));
            if constexpr (kMid)
                m = w.mid<false>(h);
        } else {
            h = w.high<true>(w.low<true>(x(n)));
            if constexpr (kMid)
                m = w.mid<true>(h);
        }
        sink(n, h, m);
    }
    const bool odd = count % 2 == 1;
    state[0] = w.x1;
    state[1] = w.dx1;
    state[2] = odd ? w.lq : w.lp;
    state[3] = odd ? w.lp : w.lq;
    state[4] = odd ? w.hq : w.hp;
    state[5] = odd ? w.hp : w.hq;
    if constexpr (kMid) {
        state[6] = odd ? w.mq : w.mp;
        state[7] = odd ? w.mp : w.mq;
    }
}

template <typename T>
inline __attribute__((always_inline)) void weightLoop(unsigned code, const structFWeightRun& c, double* state,
                                                      const float* in, T* out, unsigned count)
{
    if (code == FWeight::Z) {
        for (unsigned i = 0; i < count; ++i)
            out[i] = static_cast<T>(in[i]);
    } else if (code == FWeight::C) {
        const double gain = c.outC;
        runWeighting<false>(c, state, in, count,
                            [&](unsigned i, double h, double) { out[i] = static_cast<T>(gain * h); });
    } else {
        const double gain = c.outA;
        runWeighting<true>(c, state, in, count,
                           [&](unsigned i, double, double m) { out[i] = static_cast<T>(gain * m); });
    }
}

SONALIB_CLONES
void weightInto(unsigned code, const structFWeightRun& c, double* state, const float* in, float* out, unsigned count)
{
    weightLoop(code, c, state, in, out, count);
}

SONALIB_CLONES
void weightInto(unsigned code, const structFWeightRun& c, double* state, const float* in, double* out, unsigned count)
{
    weightLoop(code, c, state, in, out, count);
}

SONALIB_CLONES
void weightAll(const structFWeightRun& c, double* state, const float* in, float* outZ, float* outC, float* outA,
               unsigned count)
{
    runWeighting<true>(c, state, in, count, [&](unsigned i, double h, double m) {
        if (outZ != nullptr)
            outZ[i] = in[i];
        if (outC != nullptr)
            outC[i] = static_cast<float>(c.outC * h);
        if (outA != nullptr)
            outA[i] = static_cast<float>(c.outA * m);
    });
}

// Four segments of L samples side by side, lane j on in[j·L + t]: the sections of runWeighting
// on vectors. lanes[k][j] is state value k (in the order of FWeight's state) of lane j, before
// and after. kMid false: C (low and high); true: A.
//
// Each section is split in two: its feed-forward part q (the input's differences, or the fitted
// numerator, less a2·y[n−2]), which needs nothing newer than the previous sample's outputs, and
// its recursion y[n] = q − a1·y[n−1], one multiply-add. Iteration k runs the low section's
// recursion of sample k and its feed-forward part of sample k + 1, the high section's of k − 2
// and k − 1, the mid section's of k − 4 and k − 3, so every feed-forward part works on values an
// iteration old and only the recursions wait on each other. With the feed-forward chains inside
// the iteration of their recursion, as before, the processor's scheduler filled with waiting
// operations and the loop ran at a third of its speed. Each section sees the same operations in
// the same order as in runWeighting, so the outputs are the same bits.
template <bool kMid>
inline __attribute__((always_inline)) void runLanes(const structFWeightRun& c, double (*lanes)[4], const float* in,
                                                    double* __restrict out, unsigned L)
{
    v4d x1, dx1, l1, l2, hy1, hy2, my1, my2;
    loadV4(x1, lanes[0]);
    loadV4(dx1, lanes[1]);
    loadV4(l1, lanes[2]);
    loadV4(l2, lanes[3]);
    loadV4(hy1, lanes[4]);
    loadV4(hy2, lanes[5]);
    loadV4(my1, lanes[6]);
    loadV4(my2, lanes[7]);
    // The high section reads the low section's output history, the mid section the high's.
    v4d hx1 = l1, hx2 = l2, m1 = hy1, dm1 = hy1 - hy2;
    v4d qLow = {}, qHigh = {}, qMid = {};
    const double gain = kMid ? c.outA : c.outC;
    // Feed-forward parts, each called when its section has run to the sample before: then y2 holds
    // y[n−2]. The low and mid sections take (1 − z^-1)² as in the pipe's secondDifference.
    auto lowPart = [&](const v4d& u) __attribute__((always_inline)) {
        const v4d d = u - x1;
        qLow = (d - dx1) - c.a2Low * l2;
        x1 = u;
        dx1 = d;
    };
    // The lanes' inputs and outputs (64-bit offsets: the loop then needs no index arithmetic).
    const float* in0 = in;
    const float* in1 = in + L;
    const float* in2 = in + 2 * static_cast<size_t>(L);
    const float* in3 = in + 3 * static_cast<size_t>(L);
    double* __restrict out0 = out;
    double* __restrict out1 = out + L;
    double* __restrict out2 = out + 2 * static_cast<size_t>(L);
    double* __restrict out3 = out + 3 * static_cast<size_t>(L);
    // Sample t of every lane (vectors stay out of signatures by value, see clones.h).
    auto lowOf = [&](ptrdiff_t t) __attribute__((always_inline)) {
        const v4d u = {static_cast<double>(in0[t]), static_cast<double>(in1[t]), static_cast<double>(in2[t]),
                       static_cast<double>(in3[t])};
        lowPart(u);
    };
    auto highPart = [&](const v4d& v) __attribute__((always_inline)) {
        qHigh = (v + c.h1 * hx1 + c.h2 * hx2) - c.a2High * hy2;
        hx2 = hx1;
        hx1 = v;
    };
    auto midPart = [&](const v4d& u) __attribute__((always_inline)) {
        const v4d d = u - m1;
        qMid = (d - dm1) - c.a2Mid * my2;
        m1 = u;
        dm1 = d;
    };
    auto recursion = [](const v4d& q, double a1, v4d& y1, v4d& y2) __attribute__((always_inline)) {
        const v4d y = q - a1 * y1;
        y2 = y1;
        y1 = y;
    };
    auto emit = [&](ptrdiff_t t, const v4d& v) __attribute__((always_inline)) {
        const v4d o = gain * v;
        out0[t] = o[0];
        out1[t] = o[1];
        out2[t] = o[2];
        out3[t] = o[3];
    };
    const ptrdiff_t n = L;
    constexpr ptrdiff_t kLag = kMid ? 4 : 2;   // the last section's recursion runs this far behind the low one's
    auto inside = [n](ptrdiff_t t) { return t >= 0 && t < n; };
    // One iteration with every part checked against the segment's ends (the first and last few):
    // a part whose sample lies outside is left out, so the value a later part takes from a
    // section is y1 instead of y2 where that section's recursion was left out.
    auto checked = [&](ptrdiff_t k) __attribute__((always_inline)) {
        if (inside(k))
            recursion(qLow, c.a1Low, l1, l2);
        if (inside(k + 1))
            lowOf(k + 1);
        if (inside(k - 2)) {
            recursion(qHigh, c.a1High, hy1, hy2);
            if constexpr (!kMid)
                emit(k - 2, hy1);
        }
        if (inside(k - 1))
            highPart(inside(k) ? l2 : l1);
        if constexpr (kMid) {
            if (inside(k - 4)) {
                recursion(qMid, c.a1Mid, my1, my2);
                emit(k - 4, my1);
            }
            if (inside(k - 3))
                midPart(inside(k - 2) ? hy2 : hy1);
        }
    };
    ptrdiff_t k = -1;
    for (; k < kLag && k < n + kLag; ++k)
        checked(k);
    for (; k + 1 < n; ++k) {
        recursion(qLow, c.a1Low, l1, l2);
        lowOf(k + 1);
        recursion(qHigh, c.a1High, hy1, hy2);
        if constexpr (!kMid)
            emit(k - 2, hy1);
        highPart(l2);
        if constexpr (kMid) {
            recursion(qMid, c.a1Mid, my1, my2);
            emit(k - 4, my1);
            midPart(hy2);
        }
    }
    for (; k < n + kLag; ++k)
        checked(k);
    storeV4(lanes[0], x1);
    storeV4(lanes[1], dx1);
    storeV4(lanes[2], l1);
    storeV4(lanes[3], l2);
    storeV4(lanes[4], hy1);
    storeV4(lanes[5], hy2);
    if constexpr (kMid) {
        storeV4(lanes[6], my1);
        storeV4(lanes[7], my2);
    }
}

SONALIB_CLONES
void weightLanes(bool mid, const structFWeightRun& c, double (*lanes)[4], const float* in, double* out, unsigned L)
{
    if (mid)
        runLanes<true>(c, lanes, in, out, L);
    else
        runLanes<false>(c, lanes, in, out, L);
}

// The segments after the first start their lanes with the true input history (state values 0
// and 1, x[n−1] and its difference) and only the sections' outputs at rest: what their start
// states add is the response to state values kFirstOutputState to 7.
constexpr unsigned kFirstOutputState = 2;

// out[t] += Σ_k s[k] · basis[k · stride + t] for t < L (a multiple of four), k from
// kFirstOutputState: a segment's response to its sections' start state, four samples to a vector.
SONALIB_CLONES
void addStateResponse(const double* basis, unsigned stride, const double* s, double* __restrict out, unsigned L)
{
    for (unsigned t = 0; t < L; t += 4) {
        v4d acc, b;
        loadV4(acc, out + t);
        for (unsigned k = kFirstOutputState; k < 8; ++k) {
            loadV4(b, basis + static_cast<size_t>(k) * stride + t);
            acc += s[k] * b;
        }
        storeV4(out + t, acc);
    }
}

} // namespace

FWeight::FWeight(unsigned sampleRate)
{
    design(sampleRate >= 1000 ? sampleRate : 48000);
}

void FWeight::design(unsigned sampleRate)
{
    const double fs = sampleRate;
    sampleRate_ = fs;
    low_ = highPassPair(kF1, kF1, fs);
    mid_ = highPassPair(kF2, kF3, fs);
    high_ = fittedHigh(low_, fs);
    const double c1k = std::abs(biquadResponse(low_, 1000.0, fs) * biquadResponse(high_, 1000.0, fs));
    gainC_ = 1.0 / c1k;
    gainA_ = 1.0 / (c1k * std::abs(biquadResponse(mid_, 1000.0, fs)));
    run_.a1Low = low_.a1;
    run_.a2Low = low_.a2;
    run_.a1Mid = mid_.a1;
    run_.a2Mid = mid_.a2;
    run_.a1High = high_.a1;
    run_.a2High = high_.a2;
    run_.h1 = high_.b1 / high_.b0;
    run_.h2 = high_.b2 / high_.b0;
    run_.outC = gainC_ * high_.b0;
    run_.outA = gainA_ * high_.b0;
    basis_.clear();
    transitions_.clear();
    reset();
}

int FWeight::init(unsigned code, unsigned sampleRate)
{
    if ((code != Z && code != A && code != C && code != All) || sampleRate < 1000)
        return 0;
    code_ = code;
    design(sampleRate);
    return 1;
}

void FWeight::reset()
{
    for (double& s : state_)
        s = 0.0;
}

void FWeight::ProcessAll(const float* in, float* out1, float* out2, float* out3, unsigned count)
{
    if (code_ != All) {
        for (float* out : {out1, out2, out3}) {
            if (out != nullptr) {
                process(in, out, count);
                break;
            }
        }
        // The remaining outputs get copies of the first one written.
        float* first = out1 != nullptr ? out1 : (out2 != nullptr ? out2 : out3);
        for (float* out : {out1, out2, out3})
            if (out != nullptr && out != first)
                for (unsigned i = 0; i < count; ++i)
                    out[i] = first[i];
        return;
    }
    weightAll(run_, state_, in, out1, out2, out3, count);
}

void FWeight::process(const float* in, float* out, unsigned count)
{
    weightInto(code_, run_, state_, in, out, count);
}

void FWeight::process(const float* in, double* out, unsigned count)
{
    if (code_ != Z && count >= 4 * kSegmentStep)
        processSegments(in, out, count);
    else
        weightInto(code_, run_, state_, in, out, count);
}

// Block-parallel run. The weighting is linear: a segment's output is its response to its own
// input from a start in which only the input history is true plus the response with no input to
// the sections' true start outputs, a sum of six unit state responses (basis_). The first
// segment starts in the true state; the other three run in the other lanes with their input
// history taken from the input and the sections at rest, and their start states follow in turn,
// each the state the segment before reached that way plus what its sections' start outputs
// become in L samples (transition; the input history after L samples does not depend on them).
// Samples short of a whole number of kSegmentStep per segment run as before.
void FWeight::processSegments(const float* in, double* out, unsigned count)
{
    if (basis_.empty())
        buildSegmentTables();
    while (count >= 4 * kSegmentStep) {
        const unsigned L = std::min(count / 4 / kSegmentStep * kSegmentStep, kSegmentMax);
        double lanes[8][4] = {};
        for (unsigned k = 0; k < 8; ++k)
            lanes[k][0] = state_[k];
        for (unsigned j = 1; j < 4; ++j) {
            // As the low section takes them: x[n−1] and x[n−1] − x[n−2], in double.
            const double last = in[j * L - 1];
            lanes[0][j] = last;
            lanes[1][j] = last - static_cast<double>(in[j * L - 2]);
        }
        weightLanes(code_ != C, run_, lanes, in, out, L);
        const double* phi = transitions_.data() + static_cast<size_t>(L / kSegmentStep - 1) * 64;
        double s[8];
        for (unsigned k = 0; k < 8; ++k)
            s[k] = lanes[k][0];
        for (unsigned j = 1; j < 4; ++j) {
            addStateResponse(basis_.data(), kSegmentMax, s, out + static_cast<size_t>(j) * L, L);
            double next[8];
            for (unsigned r = 0; r < 8; ++r) {
                next[r] = lanes[r][j];
                for (unsigned k = kFirstOutputState; k < 8; ++k)
                    next[r] += phi[r * 8 + k] * s[k];
            }
            std::copy(std::begin(next), std::end(next), std::begin(s));
        }
        std::copy(std::begin(s), std::end(s), std::begin(state_));
        in += 4 * L;
        out += 4 * L;
        count -= 4 * L;
    }
    if (count > 0)
        weightInto(code_, run_, state_, in, out, count);
}

// Each unit state of the sections' outputs (k from kFirstOutputState; the input history's rows
// and columns stay zero, no segment needs them) runs on silence for kSegmentMax samples,
// kSegmentStep at a time (the run does not depend on how it is cut): its outputs are its
// response, and its state after every step the column of that segment length's transition.
void FWeight::buildSegmentTables()
{
    const std::vector<float> zeros(kSegmentStep, 0.0F);
    basis_.assign(8 * static_cast<size_t>(kSegmentMax), 0.0);
    transitions_.assign(kSegmentMax / kSegmentStep * 64, 0.0);
    for (unsigned k = kFirstOutputState; k < 8; ++k) {
        double unit[8] = {};
        unit[k] = 1.0;
        for (unsigned m = 0; m < kSegmentMax / kSegmentStep; ++m) {
            weightInto(code_, run_, unit, zeros.data(),
                       basis_.data() + k * static_cast<size_t>(kSegmentMax) + m * kSegmentStep, kSegmentStep);
            for (unsigned r = 0; r < 8; ++r)
                transitions_[static_cast<size_t>(m) * 64 + r * 8 + k] = unit[r];
        }
    }
}

double FWeight::responseDb(unsigned code, double frequencyHz) const
{
    if (code == Z)
        return 0.0;
    std::complex<double> h = biquadResponse(low_, frequencyHz, sampleRate_) *
                             biquadResponse(high_, frequencyHz, sampleRate_);
    if (code == C)
        return 20.0 * std::log10(gainC_ * std::abs(h));
    h *= biquadResponse(mid_, frequencyHz, sampleRate_);
    return 20.0 * std::log10(gainA_ * std::abs(h));
}

} // namespace Sonalib
