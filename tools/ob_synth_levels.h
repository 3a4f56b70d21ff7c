// The logger's level record computed from its 4,800 samples with the level-meter library:
// x = sample × range multiplier × calibration gain, weighted A and C; SPL is the time-weighted
// mean square at the record's last sample, LEQ the mean square over the record, both as
// 10·log10 (reference 1.0, floor -100 dB); a sample above 27,600 in magnitude is an overload.
#pragma once

#include <cstdint>
#include <vector>

#include "input/audio_time.h"
#include "sonalib/fweight.h"
#include "sonalib/tweight.h"

constexpr int kOverloadMagnitude = 27600;

struct structSynthLevels {
    float splA = 0.0f;
    float splC = 0.0f;
    float leqA = 0.0f;
    float leqC = 0.0f;
    bool overload = false;
};

class SynthLevelMeter {
public:
    // timeWeighting: F or S. The meter runs on from call to call.
    SynthLevelMeter(Sonalib::TimeWeighting timeWeighting, float rangeMultiplier, float calibrationGain);
    // Levels of records consecutive records whose samples start at samples.
    void measure(const int16_t* samples, unsigned records, structSynthLevels* out);

private:
    float rangeMultiplier_;
    float gain_;
    Sonalib::FWeight weighting_;
    Sonalib::TWeight timeA_;
    Sonalib::TWeight timeC_;
    std::vector<float> x_, a_, c_;
    std::vector<double> squareA_, squareC_;
};

// The calibration gain as the processing computes it: 10^(calibration / 20) with the exponent
// taken in single precision and the result rounded to a 32-bit float.
float calibrationGainOf(float calibrationDb);
