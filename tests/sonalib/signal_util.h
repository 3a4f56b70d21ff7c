// Test signals for the level meter tests: sines, tone bursts and pink noise.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "sonalib/sonameter.h"

namespace sonalibtest {

// Configures a meter with a bank of bandsPerOctave (0: none) weighted bankTime and bankWeighting,
// an extra channel (FilterType::None: none) and percentiles; the configuration's answer.
struct structChannel {
    Sonalib::FilterType type = Sonalib::FilterType::None;
    float edges[2] = {0.0F, 0.0F};
    Sonalib::TimeWeighting time = Sonalib::TimeWeighting::F;
    Sonalib::FrequencyWeighting weighting = Sonalib::FrequencyWeighting::Z;
};
inline Sonalib::Status configureMeter(Sonalib::Sonameter& m, unsigned bandsPerOctave, Sonalib::TimeWeighting bankTime,
                                      Sonalib::FrequencyWeighting bankWeighting, const structChannel& channel = {},
                                      std::vector<int32_t> percentiles = {})
{
    Sonalib::structMeterSettings settings;
    settings.octave.bandSet = static_cast<Sonalib::BandSet>(bandsPerOctave);   // the set's value
    settings.octave.timeWeighting = bankTime;
    settings.octave.frequencyWeighting = bankWeighting;
    settings.aux.filterType = channel.type;
    settings.aux.edges[0] = channel.edges[0];
    settings.aux.edges[1] = channel.edges[1];
    settings.aux.timeWeighting = channel.time;
    settings.aux.frequencyWeighting = channel.weighting;
    settings.percentiles = std::move(percentiles);
    return m.configure(settings);
}

inline std::vector<float> sine(double frequencyHz, double amplitude, size_t count, double fs = 48000.0,
                               size_t phaseOffset = 0)
{
    std::vector<float> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = static_cast<float>(amplitude *
                                  std::sin(2.0 * std::numbers::pi * frequencyHz * static_cast<double>(i + phaseOffset) / fs));
    return x;
}

// Pink noise: white noise through a sum of first-order low-passes (flat within about 0.5 dB per
// octave from 10 Hz up), fixed seed.
inline std::vector<float> pinkNoise(size_t count, unsigned seed = 7)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> white(0.0, 0.1);
    std::vector<float> x(count);
    double b[7] = {};
    for (size_t i = 0; i < count; ++i) {
        const double w = white(gen);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        x[i] = static_cast<float>(b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362);
        b[6] = w * 0.115926;
    }
    return x;
}

inline double meanSquareDb(const std::vector<double>& x, size_t from)
{
    double e = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        e += x[i] * x[i];
    return 10.0 * std::log10(e / static_cast<double>(x.size() - from));
}

} // namespace sonalibtest
