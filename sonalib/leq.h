// Equivalent continuous level: an energy (mean power) accumulator.
#pragma once

#include <cstdint>
#include <vector>

namespace Sonalib {

// Sums powers in double and counts them in 64 bits, so hours of 48 kHz samples or years of
// 100 ms values neither lose precision nor overflow. The level is 10·log10(energy / count),
// never an average of dB values.
class Leq {
public:
    explicit Leq(double energy = 0.0, uint64_t count = 0, bool overloadMark = false)
        : energy_(energy), count_(count), overload(overloadMark) {}

    // Adds n values: levels in dB when valuesAreDb, else powers.
    void AddSamples(const float* values, uint64_t n, bool valuesAreDb);
    // Merges other accumulators: their energies and counts add up.
    void AddSamples(const std::vector<Leq>& others);
    void AddSamples(const Leq& other) { energy_ += other.energy_; count_ += other.count_; }
    void addPower(double power) { energy_ += power; ++count_; }

    // Mean power; not a number when nothing was added.
    double GetLeq() const;
    // Clears the sum, the count and the overload mark.
    void Reset();

    double energy() const { return energy_; }
    uint64_t count() const { return count_; }

private:
    double energy_ = 0.0;
    uint64_t count_ = 0;

public:
    bool overload = false;   // set by the program for the span this accumulator covers
};

} // namespace Sonalib
