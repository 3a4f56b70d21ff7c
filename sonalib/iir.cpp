// Filter design by the bilinear transform with pre-warped edges, and the half-band design.
#include "sonalib/iir.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Sonalib {

namespace {

using cplx = std::complex<double>;
// Every frequency here enters as π·f/fs or 2π·f/fs, with f and fs in the same units.
constexpr double kPi = std::numbers::pi;

// Analog Butterworth prototype poles (cut-off 1 rad/s), left half plane.
std::vector<cplx> prototypePoles(unsigned order)
{
    std::vector<cplx> poles;
    for (unsigned k = 0; k < order; ++k) {
        // The k-th pole sits at angle π(2k + order + 1)/(2·order) on the unit circle, always in
        // the left half plane. For order 3 that gives 120°, 180° (the real pole −1) and 240°; for
        // order 2 it gives 135° and 225°, one conjugate pair.
        const double angle = kPi * (2.0 * k + order + 1.0) / (2.0 * order);
        poles.push_back(std::polar(1.0, angle));
    }
    return poles;
}

// Analog frequency (in units of the bilinear map s = (z−1)/(z+1)) of a digital frequency.
double prewarp(double frequencyHz, double sampleRateHz)
{
    // The map s = (z−1)/(z+1) sends e^{jω} to j·tan(ω/2), so an analog edge of tan(π·f/fs) lands
    // exactly at f after the transform. For example, f = fs/4 gives 1.
    return std::tan(kPi * frequencyHz / sampleRateHz);
}

// This inverts s = (z−1)/(z+1). The left half plane maps inside the unit circle, s = 0 maps to z =
// 1, s = ±∞ maps to z = −1, and j·w maps onto the circle, since |1 + jw| = |1 − jw|.
cplx bilinear(cplx s) { return (1.0 + s) / (1.0 - s); }

// The two roots of s² − a·s + W0² = 0, mapped to the z-plane: the poles that one prototype pole
// becomes in a band-pass (a = p·B) or band-stop (a = B/p) transformation.
void appendQuadraticPoles(std::vector<cplx>& z, cplx a, double w0sq)
{
    // With a = p·B and a complex p, the two roots are generally not conjugates of each other. The
    // conjugate prototype pole supplies their mirrors.
    const cplx root = std::sqrt(a * a - 4.0 * w0sq);
    z.push_back(bilinear((a + root) / 2.0));
    z.push_back(bilinear((a - root) / 2.0));
}

// Groups digital poles into sections: conjugate pairs, then real poles two by two. The zeros
// of each section are given as a numerator (b0, b1, b2) before scaling.
std::vector<structBiquad> sectionsFromPoles(const std::vector<cplx>& zPoles, const double numerator[3],
                                            const double firstOrderNumerator[2])
{
    std::vector<structBiquad> sections;
    std::vector<double> reals;
    for (const cplx& p : zPoles) {
        // Only the member of a pair with positive imaginary part makes a section, and its
        // conjugate falls through both branches. The 1e-14 tolerance counts poles such as the
        // prototype's −1, whose imaginary part is only rounding, as real.
        if (p.imag() > 1e-14) {
            structBiquad s;
            s.b0 = numerator[0];
            s.b1 = numerator[1];
            s.b2 = numerator[2];
            // (1 − p z^-1)(1 − p* z^-1) expands to 1 − 2·Re(p)·z^-1 + |p|²·z^-2.
            s.a1 = -2.0 * p.real();
            s.a2 = std::norm(p);
            sections.push_back(s);
        } else if (std::fabs(p.imag()) <= 1e-14) {
            reals.push_back(p.real());
        }
    }
    // Real poles are paired in the order they arrive, two to a section.
    for (size_t i = 0; i + 1 < reals.size(); i += 2) {
        structBiquad s;
        s.b0 = numerator[0];
        s.b1 = numerator[1];
        s.b2 = numerator[2];
        s.a1 = -(reals[i] + reals[i + 1]);
        s.a2 = reals[i] * reals[i + 1];
        sections.push_back(s);
    }
    // An odd real pole left over gets a first-order section with the first-order numerator.
    if (reals.size() % 2 == 1) {
        structBiquad s;
        s.b0 = firstOrderNumerator[0];
        s.b1 = firstOrderNumerator[1];
        s.a1 = -reals.back();
        sections.push_back(s);
    }
    return sections;
}

void normaliseAt(std::vector<structBiquad>& sections, double frequencyHz, double sampleRateHz)
{
    for (structBiquad& s : sections) {
        // Each section, not just the whole cascade, is divided by its own magnitude at the
        // reference. For a low-pass section with numerator (1, 2, 1), that magnitude at DC is 4 /
        // (1 + a1 + a2).
        const double g = 1.0 / std::abs(biquadResponse(s, frequencyHz, sampleRateHz));
        s.b0 *= g;
        s.b1 *= g;
        s.b2 *= g;
    }
}

void checkEdges(unsigned order, double f1, double f2, double sampleRateHz)
{
    // The conditions are written as !(x > …) so that a NaN argument also fails, because every
    // comparison with NaN is false.
    if (order < 1 || !(sampleRateHz > 0.0) || !(f1 > 0.0) || !(f2 > f1) || !(f2 < sampleRateHz / 2.0))
        throw std::invalid_argument("filter edges must satisfy 0 < lower < upper < half the sample rate");
}

} // namespace

cplx biquadResponse(const structBiquad& s, double frequencyHz, double sampleRateHz)
{
    const cplx z1 = std::polar(1.0, -2.0 * kPi * frequencyHz / sampleRateHz);
    const cplx z2 = z1 * z1;
    // The response is evaluated directly at z^-1 = e^{−jω}, so a frequency above Nyquist gives the
    // mirror image of the one below it.
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
}

cplx cascadeResponse(const std::vector<structBiquad>& sections, double frequencyHz, double sampleRateHz)
{
    // An empty cascade gives 1, which is 0 dB.
    cplx h = 1.0;
    for (const structBiquad& s : sections)
        h *= biquadResponse(s, frequencyHz, sampleRateHz);
    return h;
}

double cascadeResponseDb(const std::vector<structBiquad>& sections, double frequencyHz, double sampleRateHz)
{
    // A frequency at an exact zero, such as DC for a high-pass, gives log10(0), which is
    // −infinity.
    return 20.0 * std::log10(std::abs(cascadeResponse(sections, frequencyHz, sampleRateHz)));
}

std::vector<structBiquad> butterworthLowPass(unsigned order, double cutoffHz, double sampleRateHz)
{
    // The upper edge is set just above the cut-off so that the shared check accepts it. The
    // cut-off must then lie strictly below Nyquist by that margin.
    checkEdges(order, cutoffHz, cutoffHz * 1.0000001, sampleRateHz);
    const double wc = prewarp(cutoffHz, sampleRateHz);
    std::vector<cplx> z;
    for (const cplx& p : prototypePoles(order))
        z.push_back(bilinear(wc * p));
    // (1 + z^-1)² places the double zero at z = −1, where s = ∞ lands. The first-order numerator
    // places a single zero there.
    const double num[3] = {1.0, 2.0, 1.0};
    const double num1[2] = {1.0, 1.0};
    std::vector<structBiquad> sections = sectionsFromPoles(z, num, num1);
    normaliseAt(sections, 0.0, sampleRateHz);
    return sections;
}

std::vector<structBiquad> butterworthHighPass(unsigned order, double cutoffHz, double sampleRateHz)
{
    checkEdges(order, cutoffHz, cutoffHz * 1.0000001, sampleRateHz);
    const double wc = prewarp(cutoffHz, sampleRateHz);
    std::vector<cplx> z;
    for (const cplx& p : prototypePoles(order))
        z.push_back(bilinear(wc / p));
    const double num[3] = {1.0, -2.0, 1.0};
    const double num1[2] = {1.0, -1.0};
    std::vector<structBiquad> sections = sectionsFromPoles(z, num, num1);
    // A high-pass has its pass band at Nyquist, so each section is scaled to unit gain there.
    normaliseAt(sections, sampleRateHz / 2.0, sampleRateHz);
    return sections;
}

std::vector<structBiquad> butterworthBandPass(unsigned order, double lowerHz, double upperHz, double sampleRateHz)
{
    checkEdges(order, lowerHz, upperHz, sampleRateHz);
    const double w1 = prewarp(lowerHz, sampleRateHz);
    const double w2 = prewarp(upperHz, sampleRateHz);
    const double bw = w2 - w1;
    // The band's centre in the warped domain is the geometric mean √(w1·w2), not the arithmetic
    // one.
    const double w0sq = w1 * w2;
    std::vector<cplx> z;
    // Low-pass to band-pass: every prototype pole p gives the roots of s² − p·B·s + W0² = 0.
    for (const cplx& p : prototypePoles(order))
        appendQuadraticPoles(z, p * bw, w0sq);
    // 1 − z^-2 places one zero at DC and one at Nyquist in each section. Together they give the
    // band-pass its stop bands on both sides.
    const double num[3] = {1.0, 0.0, -1.0};
    const double num1[2] = {1.0, -1.0};
    std::vector<structBiquad> sections = sectionsFromPoles(z, num, num1);
    // This inverts prewarp for √(w1·w2), giving the digital centre frequency. For example, if
    // w1·w2 = 1, the centre is fs/π·π/4 = fs/4.
    const double centreHz = sampleRateHz / kPi * std::atan(std::sqrt(w0sq));
    normaliseAt(sections, centreHz, sampleRateHz);
    return sections;
}

std::vector<structBiquad> butterworthBandStop(unsigned order, double lowerHz, double upperHz, double sampleRateHz)
{
    checkEdges(order, lowerHz, upperHz, sampleRateHz);
    const double w1 = prewarp(lowerHz, sampleRateHz);
    const double w2 = prewarp(upperHz, sampleRateHz);
    const double bw = w2 - w1;
    const double w0sq = w1 * w2;
    std::vector<cplx> z;
    // Low-pass to band-stop: the roots of s² − (B/p)·s + W0² = 0; zeros on the unit circle at
    // the digital centre frequency.
    for (const cplx& p : prototypePoles(order))
        appendQuadraticPoles(z, bw / p, w0sq);
    // j·W0 lies on the imaginary axis, so its image is a point on the unit circle at the centre
    // frequency. The numerator 1 − 2·cos θ·z^-1 + z^-2 puts the conjugate zero pair exactly there.
    const cplx zero = bilinear(cplx(0.0, std::sqrt(w0sq)));
    const double num[3] = {1.0, -2.0 * zero.real(), 1.0};
    const double num1[2] = {1.0, 1.0};
    std::vector<structBiquad> sections = sectionsFromPoles(z, num, num1);
    normaliseAt(sections, 0.0, sampleRateHz);
    return sections;
}

std::vector<double> halfbandCoefficients(unsigned count, double transition)
{
    // Selectivity k and nome q of the elliptic half-band with pass edge (1/4 − transition/2)·fs.
    const unsigned order = 2 * count + 1;
    // For transition 0.1, tan(0.2π) ≈ 0.727, which squares to k ≈ 0.528. A wider transition gives
    // a smaller k.
    double k = std::tan((1.0 - 2.0 * transition) * kPi / 4.0);
    k *= k;
    const double root = std::pow(1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - root) / (1.0 + root);
    const double e4 = e * e * e * e;
    // This is the truncated power series of the elliptic nome in e. Since e is small, a few terms
    // are enough.
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));

    std::vector<double> coefficients;
    for (unsigned c = 1; c <= count; ++c) {
        // Theta-function series of the elliptic pole positions.
        double num = 0.0;
        double sign = 1.0;
        // The terms shrink as powers of q < 1. The loop stops once a term falls below 1e-30, and
        // otherwise after 64 terms.
        for (unsigned i = 0; i < 64; ++i) {
            const double term = sign * std::pow(q, static_cast<double>(i * (i + 1))) *
                                std::sin((2.0 * i + 1.0) * c * kPi / order);
            num += term;
            sign = -sign;
            if (std::fabs(term) < 1e-30)
                break;
        }
        double den = 0.0;
        sign = -1.0;
        for (unsigned i = 1; i < 64; ++i) {
            const double term = sign * std::pow(q, static_cast<double>(i * i)) * std::cos(2.0 * i * c * kPi / order);
            den += term;
            sign = -sign;
            if (std::fabs(term) < 1e-30)
                break;
        }
        const double ww = num * std::pow(q, 0.25) / (den + 0.5);
        const double wwsq = ww * ww;
        const double x = std::sqrt((1.0 - wwsq * k) * (1.0 - wwsq / k)) / (1.0 + wwsq);
        // Each value is the coefficient a of one first-order all-pass (a + z^-2)/(1 + a·z^-2).
        coefficients.push_back((1.0 - x) / (1.0 + x));
    }
    // Sorting ascending makes the alternating split into branches by index, even to A0 and odd to
    // A1, match the design.
    std::sort(coefficients.begin(), coefficients.end());
    return coefficients;
}

double halfbandResponseDb(const std::vector<double>& coefficients, double frequencyHz, double sampleRateHz)
{
    const cplx z1 = std::polar(1.0, -2.0 * kPi * frequencyHz / sampleRateHz);
    const cplx z2 = z1 * z1;
    cplx branch[2] = {1.0, z1};
    for (size_t i = 0; i < coefficients.size(); ++i)
        branch[i % 2] *= (coefficients[i] + z2) / (1.0 + coefficients[i] * z2);
    // At DC every all-pass equals 1, so (1 + 1)/2 gives 0 dB. At Nyquist, z^-2 = 1 and z^-1 = −1,
    // so (1 − 1)/2 = 0 gives −infinity dB.
    return 20.0 * std::log10(std::abs((branch[0] + branch[1]) / 2.0));
}

// The bits are ORed in, so the other MXCSR settings stay as they were. Builds without SSE leave
// the state untouched.
void setFlushDenormals()
{
#if defined(__SSE__)
    // FTZ (bit 15) and DAZ (bit 6) of MXCSR.
    _mm_setcsr(_mm_getcsr() | 0x8040U);
#endif
}

} // namespace Sonalib
