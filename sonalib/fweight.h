// Frequency weighting of the level meter: Z (flat), A and C of IEC 61672-1, in double precision.
#pragma once

#include <vector>

#include "sonalib/iir.h"
#include "sonalib/meter_settings.h"

namespace Sonalib {

// Run-time coefficients of FWeight: the low and mid numerators are (1 − z^-1)², the high
// section's is its b0 times (1 + h1 z^-1 + h2 z^-2); that b0 is part of the output gains.
struct structFWeightRun {
    double a1Low = 0.0, a2Low = 0.0;
    double h1 = 0.0, h2 = 0.0, a1High = 0.0, a2High = 0.0;
    double a1Mid = 0.0, a2Mid = 0.0;
    double outC = 1.0, outA = 1.0;
};

// The low-frequency poles (20.6, 107.7, 737.9 Hz) and the zeros at DC come from the bilinear
// transform, which is exact enough there. The double pole at 12194 Hz is placed by the matched
// z-transform and its section's zeros are fitted so that the magnitude equals the analog design
// goal at DC, at 16 kHz and at the Nyquist frequency: a plain bilinear filter is 2.7 dB low at
// 12.5 kHz, this one stays within a few hundredths of a dB up to 20 kHz at 48 kHz. Responses
// are normalised to exactly 0 dB at 1 kHz. Input and output are 32-bit floats (or double
// output for the filter bank); the filter states are double. The sections run in direct form I
// with their numerators' leading coefficients moved into the output gain, so each section's
// recursion costs one multiply-add per sample.
class FWeight {
public:
    enum FWeightEnum : unsigned { Z = 0, A = 1, C = 2, All = 5 };

    explicit FWeight(unsigned sampleRate = 48000);

    // Selects the weighting (Z, A, C, or All for ProcessAll) and designs it for sampleRate.
    // Returns 1, or 0 (and leaves the weighting unchanged) for an unknown code or a rate
    // below 1 kHz. Clears the filter states.
    int init(unsigned code, unsigned sampleRate);
    int init(FrequencyWeighting weighting, unsigned sampleRate) { return init(codeOf(weighting), sampleRate); }
    // The code of a setting (an unknown one gives All + 1, which init refuses).
    static constexpr unsigned codeOf(FrequencyWeighting weighting)
    {
        switch (weighting) {
        case FrequencyWeighting::Z: return Z;
        case FrequencyWeighting::A: return A;
        case FrequencyWeighting::C: return C;
        }
        return All + 1;
    }
    unsigned code() const { return code_; }

    // After init(All): Z (a copy) in out1, C in out2, A in out3. After init of one weighting,
    // that weighting goes to all three outputs that are not null.
    void ProcessAll(const float* in, float* out1, float* out2, float* out3, unsigned count);
    // The selected weighting (All selects A here).
    void process(const float* in, float* out, unsigned count);
    void process(const float* in, double* out, unsigned count);
    void reset();

    // Designed magnitude response of Z, A or C in dB at frequencyHz.
    double responseDb(unsigned code, double frequencyHz) const;

    // Segments of the block-parallel run of process(…, double*): calls of at least
    // 4 · kSegmentStep samples run four segments of up to kSegmentMax samples side by side.
    static constexpr unsigned kSegmentStep = 64;
    static constexpr unsigned kSegmentMax = 256;

private:
    void design(unsigned sampleRate);
    void processSegments(const float* in, double* out, unsigned count);
    void buildSegmentTables();

    unsigned code_ = Z;
    double sampleRate_ = 48000.0;
    // C = gainC_ · low · high; A = gainA_ · low · high · mid.
    structBiquad low_;    // s² / (s + ω1)²
    structBiquad high_;   // ω4² / (s + ω4)², matched poles, fitted zeros
    structBiquad mid_;    // s² / ((s + ω2)(s + ω3)), A only
    double gainC_ = 1.0;
    double gainA_ = 1.0;
    structFWeightRun run_;
    // x[n-1], x[n-1] − x[n-2], then each section's last two outputs (low, high, mid).
    double state_[8] = {};
    // For the block-parallel run, built on first use for the selected weighting: the output
    // from each unit state of the sections' outputs (state values 2 to 7) with no input,
    // basis_[k · kSegmentMax + t]; and the state that unit state k reaches after
    // L = m · kSegmentStep samples, transitions_[(m − 1) · 64 + j · 8 + k] (row j).
    std::vector<double> basis_;
    std::vector<double> transitions_;
};

} // namespace Sonalib
