// Octave (12 bands, 8 Hz to 16 kHz) and one-third-octave (36 bands, 6.3 Hz to 20 kHz) filter
// bank of the level meter, base-10 band edges, run at one rate per octave.
#pragma once

#include <cmath>
#include <vector>

#include "sonalib/iir.h"

namespace Sonalib {

// Multirate bank. Level 0 runs at the input rate and holds the top octave's bands (12.5, 16 and
// 20 kHz); each further level halves the rate behind an elliptic half-band decimator (13
// coefficients' worth of all-pass sections, pass band flat to 0.2345·fs, at least 80 dB from
// 0.2655·fs) and holds the next octave down, so every band filter works at 0.1–0.47 of its own
// rate and the 6.3 Hz band is computed at 23.4 Hz, where its poles are far from the unit
// circle. Octave bands go three to a level (4, 8 and 16 kHz on level 0, then levels 3, 6 and
// 9; the levels between only decimate): the lowest of three works at 0.08 of its rate, still
// far from DC in double, and the octave bank filters little more than half as many samples as
// the third-octave bank. Band filters: Butterworth band-pass of prototype order 4 (eight
// poles, four sections), -3 dB at the exact base-10 band edges; order 3 cannot reach class 1
// at 1/3.05 of the mid-band for bands in the upper half of their rate. The bands of one level
// are filtered side by side in kLanes lanes of one vector, and level 0 beside each lower level
// in turn (two independent recursions in one loop, eight lanes). The decimators work in double;
// the band-pass sections in single precision wherever every pole of the level lies at least
// kSinglePrecisionMargin inside the unit circle (every band of both banks, and filtered
// channels whose lowest edge is not too far down), else in double. Single precision keeps a
// band's level within 0.003 dB of double down to 135 dB below the strongest band of its level,
// deeper than 16-bit audio reaches, and runs a pair of levels in an eight-float vector, half the
// width of four doubles. The outputs are floats. Level 0 can carry one extra lane with its own
// input and sections: the level meter's filtered channel.
class OctaveFilter {
public:
    static constexpr unsigned kOctaveBands = 12;
    static constexpr unsigned kThirdOctaveBands = 36;
    static constexpr unsigned kLanes = 4;
    static constexpr unsigned kStages = 4;
    static constexpr unsigned kChunk = 4096;   // largest n of one process call
    static constexpr unsigned kMaxLevels = 12;
    // Least distance of a level's poles from the unit circle for its band-pass sections to run
    // in single precision (the bank's own bands keep 0.037 or more; a filtered channel of
    // 224 Hz to 1.12 kHz keeps 0.0078 and reads within 0.001 dB of double, one of 45 to 89 Hz
    // keeps 0.00077 and is off by up to 0.6 dB in single precision).
    static constexpr double kSinglePrecisionMargin = 0.0075;

    // bandsPerOctave: 0 (no bank, only the extra lane), 1 (octaves) or 3 (third octaves).
    // Throws std::invalid_argument for another count or a sample rate whose Nyquist frequency
    // lies below the top band's upper edge.
    OctaveFilter(unsigned bandsPerOctave, double sampleRateHz);

    // Puts sections (at most kStages, designed for the input rate) on a free lane of level 0,
    // fed from the extraIn argument of process. Throws std::invalid_argument when none is free.
    void setExtraLane(const std::vector<structBiquad>& sections);
    int extraLane() const { return extraLane_; }
    // Multiplies the outputs of one lane of one level by scale from now on (1 after
    // construction): a user that squares the outputs can have a factor of its own taken there.
    // output() then holds the band signal times scale, and its squares the band's power times
    // scale²: whoever sets a scale takes it out of what it derives from them.
    void setOutputScale(unsigned level, unsigned lane, double scale);
    double outputScale(unsigned level, unsigned lane) const
    {
        return std::ldexp(levels_[level].outScale[lane], static_cast<int>(level));
    }

    unsigned bandCount() const { return bandsPerOctave_ * 12; }
    unsigned levelCount() const { return static_cast<unsigned>(levels_.size()); }
    double levelRate(unsigned level) const { return levels_[level].rateHz; }
    // Level and lane of band b (0 = lowest band).
    unsigned bandLevel(unsigned band) const;
    unsigned bandLane(unsigned band) const;

    // Exact base-10 mid-band and edge frequencies of band b (0 = lowest) of the octave
    // (bandsPerOctave 1) or third-octave (3) set.
    static double midbandHz(unsigned bandsPerOctave, unsigned band);
    static double lowerEdgeHz(unsigned bandsPerOctave, unsigned band);
    static double upperEdgeHz(unsigned bandsPerOctave, unsigned band);

    // Filters n ≤ kChunk input samples (extraIn: the extra lane's input, or null when there is
    // none); throws std::length_error for a larger n. Afterwards output(level) holds
    // outputCount(level) new samples of that level as floats, interleaved by lane: sample i of lane l at
    // [i·kLanes + l], times the lane's outputScale. Decimation phases carry over
    // from call to call: after N input samples in all, level k has produced floor(N / 2^k).
    // A level without bands (octave levels 1, 2, 4, 5, 7, 8) only decimates: outputCount 0.
    void process(const double* in, const double* extraIn, unsigned n);
    unsigned outputCount(unsigned level) const { return levels_[level].outCount; }
    const float* output(unsigned level) const { return levels_[level].out.data(); }
    void reset();

    // Nominal band names ("8Hz" ... "16kHz", "6.3Hz" ... "20kHz"): they appear in file names,
    // so they hold no '/' and no blank. An index out of range gives "?".
    static const char* getFullName(unsigned band);
    static const char* getThirdName(unsigned band);

private:
    struct structLevel {
        double rateHz = 0.0;
        // Band sections, [stage][lane]; unused lanes have all-zero coefficients.
        double b0[kStages][kLanes] = {}, b1[kStages][kLanes] = {}, b2[kStages][kLanes] = {};
        double a1[kStages][kLanes] = {}, a2[kStages][kLanes] = {};
        double s1[kStages][kLanes] = {}, s2[kStages][kLanes] = {};
        double pipe[kStages][kLanes] = {};   // each stage's last output (software pipeline)
        // Band-pass form: every section of every lane is b0·(1 − z^-2) / A(z). Such a level runs
        // in direct form I with all b0 of a lane in its output gain; per stage the last two
        // outputs and y[n] − y[n−2], the next stage's numerator.
        bool bandPassForm = false;
        double gain[kLanes] = {};
        // What every output of a lane is multiplied by: 2^−k on level k, set at construction (the
        // level's input is 2^k times the decimated signal, see the decimator), times the scale a
        // user set (setOutputScale). Both kernels apply it, so no form of a level can lose it.
        double outScale[kLanes] = {1.0, 1.0, 1.0, 1.0};
        double y1[kStages][kLanes] = {}, y2[kStages][kLanes] = {}, diff[kStages][kLanes] = {};
        // The same recursion in single precision, for a level whose poles allow it: the feedback
        // coefficients rounded to float, and the states.
        bool single = false;
        float a1f[kStages][kLanes] = {}, a2f[kStages][kLanes] = {};
        float y1f[kStages][kLanes] = {}, y2f[kStages][kLanes] = {}, difff[kStages][kLanes] = {};
        double x1 = 0.0, x2 = 0.0, e1 = 0.0, e2 = 0.0;   // the inputs' last two samples
        std::vector<double> in;    // input of this level (levels ≥ 1), from the decimator above
        std::vector<float> out;    // interleaved band outputs
        unsigned outCount = 0;
        bool filtered = false;     // holds bands or the extra lane (else it only decimates)
        // Decimator from this level to the next: all-pass states per section, held sample.
        double apX[16] = {}, apY[16] = {};
        double held = 0.0;
        bool hasHeld = false;
    };

    void setLane(structLevel& level, unsigned lane, const std::vector<structBiquad>& sections);
    static void chooseForm(structLevel& level);
    static double poleMargin(const structLevel& level);

    unsigned bandsPerOctave_ = 0;
    int extraLane_ = -1;
    double extraMask_[kLanes] = {};   // 1 on the extra lane
    double mainMask_[kLanes] = {};    // 1 on the bank's lanes
    std::vector<double> halfband_;
    std::vector<structLevel> levels_;
};

} // namespace Sonalib
