// Pink noise for the benchmarks: Gaussian white noise through Paul Kellett's filter, as 16-bit
// samples (the gain after the filter, clipped at full scale). The same seed gives the same
// samples, so runs compare.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<int16_t> pinkNoise(size_t count, unsigned seed, double whiteRms, double gain)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> white(0.0, whiteRms);
    std::vector<int16_t> s(count);
    double b[7] = {};
    for (auto& v : s) {
        const double w = white(gen);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        const double p = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
        v = static_cast<int16_t>(std::clamp(p * gain, -32768.0, 32767.0));
    }
    return s;
}
