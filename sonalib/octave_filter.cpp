// Multirate octave and third-octave filter bank.
#include "sonalib/multiversion.h"
#include "sonalib/octave_filter.h"

#include <cmath>
#include <stdexcept>

namespace Sonalib {

namespace {

constexpr double kG = 1.9952623149688795;   // 10^(3/10)
constexpr unsigned kHalfbandCoefficients = 7;
constexpr double kHalfbandTransition = 0.031;

// Runs the sections of all lanes of one level for one sample, software-pipelined: stage s works
// on the value stage s−1 produced one sample earlier (pipe), so the four stages of an iteration
// do not wait for each other and only each section's own recursion limits the speed. The
// bank's output is thereby delayed by kStages − 1 samples of the level's rate, a pure delay
// that no level depends on. v holds the lanes' inputs and receives their outputs. Recursion
// forbids vectorising along time, so this vectorises across stages and lanes.
inline void runLanes(const double (&b0)[4][4], const double (&b1)[4][4], const double (&b2)[4][4],
                     const double (&a1)[4][4], const double (&a2)[4][4], double (&s1)[4][4], double (&s2)[4][4],
                     double (&pipe)[4][4], double (&v)[4])
{
    double in[4][4];
    for (unsigned l = 0; l < OctaveFilter::kLanes; ++l)
        in[0][l] = v[l];
    for (unsigned s = 1; s < OctaveFilter::kStages; ++s)
        for (unsigned l = 0; l < OctaveFilter::kLanes; ++l)
            in[s][l] = pipe[s - 1][l];
    for (unsigned s = 0; s < OctaveFilter::kStages; ++s) {
        for (unsigned l = 0; l < OctaveFilter::kLanes; ++l) {
            const double x = in[s][l];
            const double y = b0[s][l] * x + s1[s][l];
            s1[s][l] = b1[s][l] * x - a1[s][l] * y + s2[s][l];
            s2[s][l] = b2[s][l] * x - a2[s][l] * y;
            pipe[s][l] = y;
        }
    }
    for (unsigned l = 0; l < OctaveFilter::kLanes; ++l)
        v[l] = pipe[OctaveFilter::kStages - 1][l];
}

// Half-band decimation by two: y[m] = (A0{x[2m+1]} + A1{x[2m]}) / 2, each branch a cascade of
// first-order all-pass sections at the low rate, v = a·(u − v') + u'. Even coefficients
// belong to A0, odd ones to A1. An odd sample left at the end is held for the next call. The
// states live in locals during the loop so they stay in registers.
inline unsigned halfbandDecimate(const double* a, double* apX, double* apY, double& held, bool& hasHeld,
                                 const double* in, unsigned n, double* __restrict out)
{
    constexpr unsigned kSections = kHalfbandCoefficients;
    double c[kSections], px[kSections], py[kSections];
    for (unsigned s = 0; s < kSections; ++s) {
        c[s] = a[s];
        px[s] = apX[s];
        py[s] = apY[s];
    }
    auto pair = [&](double even, double odd) {
        double u0 = odd;
        double u1 = even;
        for (unsigned s = 0; s < kSections; s += 2) {
            const double v = c[s] * (u0 - py[s]) + px[s];
            px[s] = u0;
            py[s] = v;
            u0 = v;
        }
        for (unsigned s = 1; s < kSections; s += 2) {
            const double v = c[s] * (u1 - py[s]) + px[s];
            px[s] = u1;
            py[s] = v;
            u1 = v;
        }
        return 0.5 * (u0 + u1);
    };
    unsigned produced = 0;
    unsigned i = 0;
    if (hasHeld && n > 0) {
        out[produced++] = pair(held, in[0]);
        hasHeld = false;
        i = 1;
    }
    for (; i + 1 < n; i += 2)
        out[produced++] = pair(in[i], in[i + 1]);
    if (i < n) {
        held = in[i];
        hasHeld = true;
    }
    for (unsigned s = 0; s < kSections; ++s) {
        apX[s] = px[s];
        apY[s] = py[s];
    }
    return produced;
}

} // namespace

static_assert(OctaveFilter::kLanes == 4 && OctaveFilter::kStages == 4, "runLanes is written for 4 x 4");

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
    return bandsPerOctave_ == 3 ? (35 - band) / 3 : 11 - band;
}

unsigned OctaveFilter::bandLane(unsigned band) const
{
    return bandsPerOctave_ == 3 ? 2 - (35 - band) % 3 : 0;
}

OctaveFilter::OctaveFilter(unsigned bandsPerOctave, double sampleRateHz) : bandsPerOctave_(bandsPerOctave)
{
    if (bandsPerOctave != 0 && bandsPerOctave != 1 && bandsPerOctave != 3)
        throw std::invalid_argument("the filter bank has octave or third-octave bands");
    if (bandsPerOctave != 0 && !(upperEdgeHz(bandsPerOctave, bandCount() - 1) < 0.49 * sampleRateHz))
        throw std::invalid_argument("sample rate too low for the top band of the filter bank");
    halfband_ = halfbandCoefficients(kHalfbandCoefficients, kHalfbandTransition);

    const unsigned levelCount = bandsPerOctave == 0 ? 1 : 12;
    levels_.resize(levelCount);
    for (unsigned k = 0; k < levelCount; ++k) {
        structLevel& level = levels_[k];
        level.rateHz = sampleRateHz / std::pow(2.0, k);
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
    }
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
    extraLane_ = lane;
    extraMask_[lane] = 1.0;
}

void OctaveFilter::reset()
{
    for (structLevel& level : levels_) {
        for (unsigned s = 0; s < kStages; ++s)
            for (unsigned l = 0; l < kLanes; ++l)
                level.s1[s][l] = level.s2[s][l] = level.pipe[s][l] = 0.0;
        for (unsigned i = 0; i < 16; ++i)
            level.apX[i] = level.apY[i] = 0.0;
        level.held = 0.0;
        level.hasHeld = false;
        level.outCount = 0;
    }
}

// Built twice: for any x86-64 and, chosen at run time where the processor has them, with AVX2
// and FMA (four lanes per vector, one instruction per multiply-add): three times faster.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
OB_MULTIVERSION
#endif
void OctaveFilter::process(const double* in, const double* extraIn, unsigned n)
{
    unsigned count = n;
    for (unsigned k = 0; k < levels_.size(); ++k) {
        structLevel& level = levels_[k];
        const double* x = k == 0 ? in : level.in.data();
        // Local copies: the compiler keeps them in registers, free of aliasing with the output.
        double b0[4][4], b1[4][4], b2[4][4], a1[4][4], a2[4][4], s1[4][4], s2[4][4], pipe[4][4];
        for (unsigned s = 0; s < kStages; ++s) {
            for (unsigned l = 0; l < kLanes; ++l) {
                b0[s][l] = level.b0[s][l];
                b1[s][l] = level.b1[s][l];
                b2[s][l] = level.b2[s][l];
                a1[s][l] = level.a1[s][l];
                a2[s][l] = level.a2[s][l];
                s1[s][l] = level.s1[s][l];
                s2[s][l] = level.s2[s][l];
                pipe[s][l] = level.pipe[s][l];
            }
        }
        double* __restrict out = level.out.data();
        const bool extra = k == 0 && extraLane_ >= 0;
        const double* e = extra && extraIn != nullptr ? extraIn : x;
        double mainMask[4], extraMask[4];
        for (unsigned l = 0; l < kLanes; ++l) {
            mainMask[l] = extra ? mainMask_[l] : 1.0;
            extraMask[l] = extra ? extraMask_[l] : 0.0;
        }
        for (unsigned i = 0; i < count; ++i) {
            double v[kLanes];
            for (unsigned l = 0; l < kLanes; ++l)
                v[l] = x[i] * mainMask[l] + e[i] * extraMask[l];
            runLanes(b0, b1, b2, a1, a2, s1, s2, pipe, v);
            for (unsigned l = 0; l < kLanes; ++l)
                out[i * kLanes + l] = v[l];
        }
        for (unsigned s = 0; s < kStages; ++s) {
            for (unsigned l = 0; l < kLanes; ++l) {
                level.s1[s][l] = s1[s][l];
                level.s2[s][l] = s2[s][l];
                level.pipe[s][l] = pipe[s][l];
            }
        }
        level.outCount = count;
        if (k + 1 < levels_.size())
            count = halfbandDecimate(halfband_.data(), level.apX, level.apY, level.held, level.hasHeld, x, count,
                                     levels_[k + 1].in.data());
    }
}

} // namespace Sonalib
