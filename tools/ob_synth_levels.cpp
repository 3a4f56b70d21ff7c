/*
 * Computes the level record for each 100 ms block of 4,800 samples. Each sample is scaled by the
 * range multiplier and the calibration gain, and the whole block is A- and C-weighted in one pass.
 * The squares of each record give LEQ as their mean, and SPL as the last value after time
 * weighting. The weighting filters keep their state from one call to the next, so records must be
 * passed in time order.
 */
#include "tools/ob_synth_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sonalib/dsp.h"

using Sonalib::FWeight;
using Sonalib::TWeight;

float calibrationGainOf(float calibrationDb)
{
    // The dB value is halved in single precision before pow: 20 dB gives 10 and 0 dB gives 1.
    return static_cast<float>(std::pow(10.0, static_cast<double>(calibrationDb * 0.05f)));
}

SynthLevelMeter::SynthLevelMeter(Sonalib::TimeWeighting timeWeighting, float rangeMultiplier, float calibrationGain)
    : rangeMultiplier_(rangeMultiplier), gain_(calibrationGain), weighting_(kAudioSampleRateHz),
      timeA_(timeWeighting, kAudioSampleRateHz, kAudioSampleRateHz), timeC_(timeWeighting, kAudioSampleRateHz, kAudioSampleRateHz)
{
    weighting_.init(FWeight::All, kAudioSampleRateHz);
}

void SynthLevelMeter::measure(const int16_t* samples, unsigned records, structSynthLevels* out)
{
    const unsigned n = records * kSamplesPerRecord;
    if (x_.size() < n) {
        x_.resize(n);
        a_.resize(n);
        c_.resize(n);
    }
    if (squareA_.size() < kSamplesPerRecord) {
        squareA_.resize(kSamplesPerRecord);
        squareC_.resize(kSamplesPerRecord);
    }
    // The product in the order the processing conditions samples: (sample × r) × g.
    for (unsigned i = 0; i < n; ++i)
        x_[i] = static_cast<float>(samples[i]) * rangeMultiplier_ * gain_;
    weighting_.ProcessAll(x_.data(), nullptr, c_.data(), a_.data(), n);

    for (unsigned r = 0; r < records; ++r) {
        const unsigned first = r * kSamplesPerRecord;
        double sumA = 0.0, sumC = 0.0;
        int peak = 0;
        for (unsigned i = 0; i < kSamplesPerRecord; ++i) {
            const double a = a_[first + i], c = c_[first + i];
            // The sums are taken before timeA_ and timeC_ process the squares; the last value of
            // each buffer is then read as the time-weighted SPL.
            squareA_[i] = a * a;
            squareC_[i] = c * c;
            sumA += squareA_[i];
            sumC += squareC_[i];
            // The peak comes from the raw samples, so range and calibration do not move the
            // overload limit.
            peak = std::max(peak, std::abs(static_cast<int>(samples[first + i])));
        }
        timeA_.process(squareA_.data(), kSamplesPerRecord);
        timeC_.process(squareC_.data(), kSamplesPerRecord);
        structSynthLevels& levels = out[r];
        levels.splA = Sonalib::Dsp::powerToDb(squareA_[kSamplesPerRecord - 1]);
        levels.splC = Sonalib::Dsp::powerToDb(squareC_[kSamplesPerRecord - 1]);
        levels.leqA = Sonalib::Dsp::powerToDb(sumA / kSamplesPerRecord);
        levels.leqC = Sonalib::Dsp::powerToDb(sumC / kSamplesPerRecord);
        levels.overload = peak > kOverloadMagnitude;
    }
}
