// Filter design of the level meter: second-order sections by the bilinear transform, their
// responses, Butterworth low/high/band-pass/band-stop and the polyphase half-band decimator.
#pragma once

#include <complex>
#include <vector>

namespace Sonalib {

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). A first-order section has b2 = a2 = 0.
struct structBiquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Complex response of one section and of a cascade at frequencyHz.
std::complex<double> biquadResponse(const structBiquad& s, double frequencyHz, double sampleRateHz);
std::complex<double> cascadeResponse(const std::vector<structBiquad>& sections, double frequencyHz,
                                     double sampleRateHz);
double cascadeResponseDb(const std::vector<structBiquad>& sections, double frequencyHz, double sampleRateHz);

// Butterworth filters of the given prototype order with their -3.01 dB points exactly at the
// edges (pre-warped). Band-pass and band-stop have twice the order (one section per prototype
// pole). Each section is scaled to unity gain at the pass-band reference (DC, Nyquist or the
// band's centre) so no intermediate signal grows. Throws std::invalid_argument for edges that
// are not 0 < f1 < f2 < Nyquist or an order below 1.
std::vector<structBiquad> butterworthLowPass(unsigned order, double cutoffHz, double sampleRateHz);
std::vector<structBiquad> butterworthHighPass(unsigned order, double cutoffHz, double sampleRateHz);
std::vector<structBiquad> butterworthBandPass(unsigned order, double lowerHz, double upperHz, double sampleRateHz);
std::vector<structBiquad> butterworthBandStop(unsigned order, double lowerHz, double upperHz, double sampleRateHz);

// Coefficients of an elliptic half-band low-pass built from two branches of first-order
// all-pass sections in z^-2 (Valenzuela–Constantinides): H(z) = (A0(z^2) + z^-1 A1(z^2)) / 2.
// transition = (stop-band edge − pass-band edge) / sample rate, symmetric about fs/4.
// Returns count coefficients, ascending; even indices belong to A0, odd ones to A1.
std::vector<double> halfbandCoefficients(unsigned count, double transition);
// Magnitude of that half-band filter at frequencyHz of its input rate.
double halfbandResponseDb(const std::vector<double>& coefficients, double frequencyHz, double sampleRateHz);

// Sets flush-to-zero and denormals-are-zero for the calling thread: long silences would
// otherwise leave filter states in slow denormal arithmetic. Every worker calls it once.
void setFlushDenormals();

} // namespace Sonalib
