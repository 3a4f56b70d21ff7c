/*
 * Turns one interval's accumulated audio measure into a rating row. The summed Hann-frame line
 * powers are averaged, folded into one-third-octave levels for the tonal screen, then A-weighted
 * and searched for the most audible narrow-band tone. The 10 ms LpAF runs are scanned separately
 * for the most prominent onset. appendRatingMeasure is called for each piece of the interval, in
 * order, before ratingRowOf reads the result. The tone search uses criticalBandLines and
 * maskingLinePower twice per tone: first to qualify a peak against the band around it, then to
 * measure audibility in the band centred on the tone.
 */
#include "statistics/rating.h"

#include <algorithm>
#include <cmath>

#include "input/audio_time.h"
#include "sonalib/fweight.h"
#include "sonalib/narrow_band.h"
#include "sonalib/octave_filter.h"

namespace {

// Matches the 10 ms LpAF spacing, so the 10 dB/s onset slope becomes a rise of 0.1 dB per step.
constexpr double kLpafStepSeconds = 0.01;
constexpr double kOnsetSlopeDbPerSecond = 10.0;
// As a power ratio this is 10^0.6 ≈ 3.98, the factor that tone and noise tests multiply the noise
// by.
constexpr double kToneOverNoiseDb = 6.0;
constexpr double kLowestToneHz = 20.0;
constexpr double kHighestToneHz = 10000.0;

double powerDb(double power)
{
    // Zero, negative and vanishingly small powers map to a fixed −300 dB floor, so log10 never
    // sees a non-positive value.
    return power > 1e-30 ? 10.0 * std::log10(power) : -300.0;
}

double criticalBandHz(double frequencyHz)
{
    // For example, a 1000 Hz centre gets a 200 Hz band, and anything at or below 500 Hz gets 100
    // Hz.
    return frequencyHz <= 500.0 ? 100.0 : 0.2 * frequencyHz;
}

// Lines [first, last] of the critical band centred on a frequency, inside the spectrum.
void criticalBandLines(double centreHz, double lineHz, size_t lineCount, size_t& first, size_t& last)
{
    const double half = criticalBandHz(centreHz) / 2.0;
    first = static_cast<size_t>(std::max(1.0, std::ceil((centreHz - half) / lineHz)));
    last = static_cast<size_t>(std::min(static_cast<double>(lineCount - 1), std::floor((centreHz + half) / lineHz)));
}

// The masking noise's mean line power in [first, last] around the line peak: the energy mean
// without the peak, then without every line more than 6 dB above the last mean, until it settles
// (within 0.005 dB) or fewer than five lines would stay on either side.
double maskingLinePower(const std::vector<double>& power, size_t first, size_t last, size_t peak)
{
    double mean = 0.0;
    {
        double sum = 0.0;
        size_t count = 0;
        for (size_t k = first; k <= last; ++k)
            if (k != peak) {
                sum += power[k];
                ++count;
            }
        // Only reached when the band holds no line but the peak, for instance when first equals
        // last equals the peak.
        if (count == 0)
            return 0.0;
        mean = sum / static_cast<double>(count);
    }
    const double factor = std::pow(10.0, kToneOverNoiseDb / 10.0);
    // At most 50 refinements are made, so a mean that keeps oscillating still ends.
    for (unsigned iteration = 0; iteration < 50; ++iteration) {
        double sum = 0.0;
        size_t below = 0, above = 0;
        for (size_t k = first; k <= last; ++k) {
            // Lines more than 6 dB over the current mean are treated as tonal and left out, as is
            // the peak line itself.
            if (k == peak || power[k] > mean * factor)
                continue;
            sum += power[k];
            (k < peak ? below : above) += 1;
        }
        // Breaks before updating, so the last mean that still had five lines on each side is
        // returned.
        if (below < 5 || above < 5)
            break;
        const double next = sum / static_cast<double>(below + above);
        // Convergence is judged in dB, so the 0.005 dB test is relative to the level.
        const bool settled = std::fabs(powerDb(next) - powerDb(mean)) < 0.005;
        mean = next;
        if (settled)
            break;
    }
    return mean;
}

// A qualified tone before its audibility is known: its peak line, the contiguous span of lines
// around it, their summed power and their power-weighted centre.
struct structCandidate {
    size_t peak = 0;
    size_t first = 0;   // the tone's lines
    size_t last = 0;
    double power = 0.0;
    double centreHz = 0.0;
};

} // namespace

void appendRatingMeasure(structRatingMeasure& all, structRatingMeasure&& next, bool continues)
{
    // The sum grows to the longer spectrum; a shorter next adds only to the leading lines.
    if (all.powerSum.size() < next.powerSum.size())
        all.powerSum.resize(next.powerSum.size(), 0.0);
    for (size_t k = 0; k < next.powerSum.size(); ++k)
        all.powerSum[k] += next.powerSum[k];
    all.frames += next.frames;
    all.audioSamples += next.audioSamples;
    for (auto& run : next.lpaf) {
        // After the first run this is forced true, so every later run of next is concatenated onto
        // the same last run and only that first run's firstValueEnd is kept.
        if (continues && !all.lpaf.empty()) {
            auto& levels = all.lpaf.back().levels;
            levels.insert(levels.end(), run.levels.begin(), run.levels.end());
        } else {
            all.lpaf.push_back(std::move(run));
        }
        continues = true;   // the runs of one piece follow one another
    }
}

double ratingLineHz()
{
    // The sample rate divided by the 16,384 points gives about 2.93 Hz between lines.
    return static_cast<double>(kAudioSampleRateHz) / Sonalib::NarrowBandSpectrum::kPoints;
}

std::vector<double> thirdOctaveLevels(const std::vector<double>& linePower, double lineHz, unsigned firstBand,
                                      unsigned lastBand)
{
    std::vector<double> levels;
    for (unsigned band = firstBand; band <= lastBand; ++band) {
        const double lower = Sonalib::OctaveFilter::lowerEdgeHz(3, band);
        const double upper = Sonalib::OctaveFilter::upperEdgeHz(3, band);
        double sum = 0.0;
        const auto from = static_cast<size_t>(std::max(0.0, std::floor(lower / lineHz - 0.5)));
        for (size_t k = from; k < linePower.size(); ++k) {
            const double low = (static_cast<double>(k) - 0.5) * lineHz;
            const double high = low + lineHz;
            if (low >= upper)
                break;
            const double overlap = std::min(high, upper) - std::max(low, lower);
            if (overlap > 0.0)
                sum += linePower[k] * overlap / lineHz;
        }
        // A band no line reaches sums to zero and reports the −300 dB floor.
        levels.push_back(powerDb(sum));
    }
    return levels;
}

std::vector<std::string> screenTonalBands(const std::vector<double>& levels)
{
    // Band levels are reported to 0.1 dB: an excess that reads as the threshold there counts.
    constexpr double kReadingDb = 0.05;
    std::vector<std::string> names;
    // The first and last levels serve only as neighbours. Index 1 is third-octave number 6, the
    // first band screened.
    for (size_t i = 1; i + 1 < levels.size(); ++i) {
        const unsigned band = kScreenFirstBand + static_cast<unsigned>(i);
        const double midHz = Sonalib::OctaveFilter::midbandHz(3, band);
        // Example: in the 5 dB range, an excess of 4.96 dB, which prints as 5.0, still passes.
        const double thresholdDb = (midHz < 140.0 ? 15.0 : (midHz < 450.0 ? 8.0 : 5.0)) - kReadingDb;
        if (levels[i] - levels[i - 1] >= thresholdDb && levels[i] - levels[i + 1] >= thresholdDb)
            names.push_back(Sonalib::OctaveFilter::getThirdName(band));
    }
    return names;
}

double toneAdjustment(double audibilityDb)
{
    if (audibilityDb < 4.0)
        return 0.0;
    // Audibility of 7 dB gives Kt 3; audibility of 12 dB gives 8, capped to 6.
    return std::min(6.0, audibilityDb - 4.0);
}

std::optional<structTone> mostAudibleTone(const std::vector<double>& power, double lineHz)
{
    // Too few lines to hold a peak with neighbours, so no tone is reported.
    if (power.size() < 8)
        return std::nullopt;
    const double factor = std::pow(10.0, kToneOverNoiseDb / 10.0);
    // Every line that is a local maximum and stands 6 dB over its critical band's noise is a tone.
    std::vector<structCandidate> tones;
    const auto lowest = static_cast<size_t>(std::ceil(kLowestToneHz / lineHz));
    const auto highest = std::min(power.size() - 2, static_cast<size_t>(std::floor(kHighestToneHz / lineHz)));
    for (size_t k = std::max<size_t>(lowest, 1); k <= highest; ++k) {
        // The peak must be strictly above its left neighbour but only at least its right one, so a
        // flat pair of lines counts once, at the left line.
        if (!(power[k] > power[k - 1] && power[k] >= power[k + 1]))
            continue;
        size_t first = 0, last = 0;
        criticalBandLines(static_cast<double>(k) * lineHz, lineHz, power.size(), first, last);
        const double noise = maskingLinePower(power, first, last, k);
        if (!(power[k] >= noise * factor))
            continue;
        structCandidate tone;
        tone.peak = k;
        tone.first = k;
        tone.last = k;
        while (tone.first > 1 && power[tone.first - 1] < power[tone.first] && power[tone.first - 1] >= noise * factor)
            --tone.first;
        while (tone.last + 1 < power.size() && power[tone.last + 1] < power[tone.last] &&
               power[tone.last + 1] >= noise * factor)
            ++tone.last;
        double weighted = 0.0;
        for (size_t j = tone.first; j <= tone.last; ++j) {
            tone.power += power[j];
            weighted += power[j] * static_cast<double>(j) * lineHz;
        }
        // Power-weighted mean of the span's line frequencies, so an asymmetric skirt shifts the
        // centre off the peak line.
        tone.centreHz = weighted / tone.power;
        tones.push_back(tone);
    }
    std::optional<structTone> best;
    for (const auto& tone : tones) {
        // The band is centred on this tone; every tone whose peak lies in it adds its lines.
        size_t first = 0, last = 0;
        criticalBandLines(tone.centreHz, lineHz, power.size(), first, last);
        double tonePower = 0.0;
        // Tones are summed by whether their peak falls in the band, including this tone, so close
        // tones share one Lpt.
        for (const auto& other : tones)
            if (other.peak >= first && other.peak <= last)
                tonePower += other.power;
        // Only this tone's peak is excluded up front; other tonal lines fall out through the 6 dB
        // iteration.
        const double noiseLine = maskingLinePower(power, first, last, tone.peak);
        const double bandHz = criticalBandHz(tone.centreHz);
        structTone t;
        t.frequencyHz = tone.centreHz;
        t.toneDb = powerDb(tonePower);
        // Lines carry the power of their spacing: the band's noise is its mean line times its lines.
        t.maskingDb = powerDb(noiseLine * bandHz / lineHz);
        t.audibilityDb = t.toneDb - t.maskingDb + 2.0 + std::log10(1.0 + std::pow(tone.centreHz / 502.0, 2.5));
        t.adjustmentDb = toneAdjustment(t.audibilityDb);
        // The comparison is strict, so among equally audible tones the lowest-frequency one found
        // first is kept.
        if (!best || t.audibilityDb > best->audibilityDb)
            best = t;
    }
    return best;
}

double impulseAdjustment(double prominence)
{
    return prominence > 5.0 ? 1.8 * (prominence - 5.0) : 0.0;
}

std::optional<structOnset> mostProminentOnset(const std::vector<structRatingMeasure::structLpafRun>& runs)
{
    constexpr double kStepRiseDb = kOnsetSlopeDbPerSecond * kLpafStepSeconds;
    // One tenth of a second's ticks divided by ten gives the 10 ms step in file time.
    constexpr FileTime kStepTicks = kTicksPerSecond / 100;
    std::optional<structOnset> best;
    for (const auto& run : runs) {
        const auto& l = run.levels;
        size_t i = 0;
        while (i + 1 < l.size()) {
            if (!(static_cast<double>(l[i + 1]) - static_cast<double>(l[i]) > kStepRiseDb)) {
                ++i;
                continue;
            }
            const size_t start = i;
            // Extends the onset while each step keeps rising faster than 0.1 dB. The outer scan
            // then resumes at the onset's top value, so onsets never overlap.
            while (i + 1 < l.size() && static_cast<double>(l[i + 1]) - static_cast<double>(l[i]) > kStepRiseDb)
                ++i;
            structOnset onset;
            // Time of the value the rise starts from: the run's first value end plus 10 ms per
            // step.
            onset.start = run.firstValueEnd + static_cast<FileTime>(start) * kStepTicks;
            onset.levelDifferenceDb = static_cast<double>(l[i]) - static_cast<double>(l[start]);
            // At least one rising step exists, so the duration is positive and the difference
            // exceeds 0.1 dB. Example: 50 to 70 dB over 4 steps gives 20 dB over 0.04 s, a rate of
            // 500 dB/s, P = 3·2.699 + 2·1.301 ≈ 10.70 and KI ≈ 10.26.
            onset.onsetRateDbPerSecond = onset.levelDifferenceDb / (static_cast<double>(i - start) * kLpafStepSeconds);
            onset.prominence = 3.0 * std::log10(onset.onsetRateDbPerSecond) + 2.0 * std::log10(onset.levelDifferenceDb);
            onset.adjustmentDb = impulseAdjustment(onset.prominence);
            if (!best || onset.prominence > best->prominence)
                best = onset;
        }
    }
    return best;
}

structRatingRow ratingRowOf(const structRatingMeasure& measure, double laeqDb, const structClockTime& time)
{
    structRatingRow row;
    row.time = time;
    row.laeqDb = laeqDb;
    row.audioSeconds = static_cast<double>(measure.audioSamples) / static_cast<double>(kAudioSampleRateHz);
    // Without frames there are no tonal bands and no tone, but the onset is still evaluated from
    // LpAF.
    if (measure.frames > 0) {
        const double lineHz = ratingLineHz();
        std::vector<double> mean(measure.powerSum.size());
        for (size_t k = 0; k < mean.size(); ++k)
            mean[k] = measure.powerSum[k] / static_cast<double>(measure.frames);
        // The screen must read the unweighted mean, so it runs before the in-place A-weighting
        // below.
        row.tonalBands = screenTonalBands(thirdOctaveLevels(mean, lineHz, kScreenFirstBand, kScreenLastBand));
        // The spectrum of the A-weighted audio: each line times the meter's A response there.
        Sonalib::FWeight weighting(kAudioSampleRateHz);
        for (size_t k = 1; k < mean.size(); ++k)
            mean[k] *= std::pow(10.0, weighting.responseDb(Sonalib::FWeight::A, static_cast<double>(k) * lineHz) / 10.0);
        // The DC line carries no audible tone and is cleared; the weighting loop above skips it.
        mean[0] = 0.0;
        row.tone = mostAudibleTone(mean, lineHz);
    }
    row.onset = mostProminentOnset(measure.lpaf);
    // The adjustments as printed, so that the row's own figures add up to its LAr.
    auto tenths = [](double v) { return std::round(v * 10.0) / 10.0; };
    // Example: LAeq 55.06, Kt 2.06 and KI 1.06 print as 55.1, 2.1 and 1.1, and LAr becomes 58.3
    // rather than the 58.2 that rounding their raw sum would give.
    row.ratingDb = tenths(laeqDb) + (row.tone ? tenths(row.tone->adjustmentDb) : 0.0) +
                   (row.onset ? tenths(row.onset->adjustmentDb) : 0.0);
    return row;
}
