// ob_synth's sound: the parts of the command line summed sample by sample, raised and clipped
// where asked, quantised to 16-bit samples and silenced where asked. Rendered block by block in
// time order, so a session of any length is made in constant memory; the random parts are drawn
// from generators seeded by the seed alone, so the same seed gives the same samples.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "input/audio_time.h"
#include "tools/ob_synth_options.h"

// xoshiro256** seeded through splitmix64: fast, and the same numbers on every platform.
class SynthRandom {
public:
    explicit SynthRandom(uint64_t seed);
    uint64_t next();
    // Zero mean, unit variance: the sum of four uniform values, scaled (peaks at 3.46 sigma).
    double gaussian();

private:
    uint64_t s_[4];
};

// Pink noise of unit RMS from unit white noise: a sum of first-order sections whose corners are
// spread so that the sum falls 3 dB per octave from about 10 Hz to the Nyquist frequency.
class PinkFilter {
public:
    PinkFilter();
    double next(double white);

private:
    double state_[7] = {};
    double gain_ = 1.0;   // makes the output RMS 1 for unit white input
    double run(double white);
};

class SynthSignal {
public:
    // samplePerX: 1 / (range multiplier × calibration gain), the sample value of x = 1.
    SynthSignal(const structSynthOptions& options, double samplePerX);
    ~SynthSignal();
    // The 16-bit samples firstSample .. firstSample + count - 1 of the session. Calls must
    // follow on from each other: the noise and the oscillators run on.
    void render(uint64_t firstSample, unsigned count, int16_t* out);

    // One part of the sound; adds itself to a block.
    struct structGenerator;

private:
    const structSynthOptions& options_;
    double samplePerX_;
    std::vector<std::unique_ptr<structGenerator>> generators_;
    std::vector<double> sum_;
};
