// The rating of one statistics interval from its audio: tonal screening in one-third octaves
// (ISO 1996-2 Annex K), tonal audibility from the narrow-band spectrum (the Joint Nordic method,
// ISO 1996-2:2007 Annex C), impulse prominence from LpAF (NT ACOU 112, ISO/PAS 1996-3) and the
// rating level LAr = LAeq + Kt + KI.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/calendar.h"

// What the level meter measured of an interval's audio for its rating, gathered piece by piece.
struct structRatingMeasure {
    // Sum of the Hann frames' line powers of the unweighted audio (Sonalib::NarrowBandSpectrum)
    // and the number of frames in it.
    std::vector<double> powerSum;
    uint64_t frames = 0;
    // LpAF every 10 ms in dB, in runs of audio without a break: each run's values and the time
    // of its first value's end.
    struct structLpafRun {
        FileTime firstValueEnd = 0;
        std::vector<float> levels;
    };
    std::vector<structLpafRun> lpaf;
    uint64_t audioSamples = 0;   // 48 kHz samples counted
};

// Appends the measure of the piece that follows: spectra summed, a run that continues the last
// one (continues) joined to it.
void appendRatingMeasure(structRatingMeasure& all, structRatingMeasure&& next, bool continues);

// The highest frequency the rating reads of the narrow-band spectrum: the 12.5 kHz band's upper
// edge (the 10 kHz band's upper neighbour) lies below it.
inline constexpr double kRatingHighestLineHz = 14500.0;
// Line spacing of the narrow-band spectrum at 48 kHz (16,384 points).
double ratingLineHz();

// Unweighted one-third-octave band levels (dB) of a mean line power spectrum, bands given by the
// level meter's third-octave numbers (0 = 6.3 Hz): each band the power of the lines whose spacing
// interval lies in it, a line at an edge shared by its overlap.
std::vector<double> thirdOctaveLevels(const std::vector<double>& linePower, double lineHz, unsigned firstBand,
                                      unsigned lastBand);

// Annex K screening: the names ("500Hz") of the bands from 25 Hz to 10 kHz whose level, to within
// half of the 0.1 dB the band files print, exceeds both neighbours by at least 15 dB (25–125 Hz), 8 dB
// (160–400 Hz) or 5 dB (500 Hz–10 kHz). levels: bands 20 Hz to 12.5 kHz (third-octave numbers 5
// to 33).
std::vector<std::string> screenTonalBands(const std::vector<double>& levels);
inline constexpr unsigned kScreenFirstBand = 5;    // 20 Hz, the 25 Hz band's lower neighbour
inline constexpr unsigned kScreenLastBand = 33;    // 12.5 kHz, the 10 kHz band's upper neighbour

// The most audible tone of an A-weighted mean line power spectrum (Joint Nordic method): tones
// are lines from 20 Hz to 10 kHz standing 6 dB or more above the masking noise's mean line level
// in the critical band centred on them (100 Hz wide up to 500 Hz, 20 % of the frequency above);
// the noise's mean line level is the energy mean of the band's lines without the line itself,
// then again without the lines more than 6 dB above the last mean, until it settles. Lpt sums
// the lines of every tone in the band (each tone's lines: the peak and its neighbours on both
// sides while they fall and stay 6 dB above the noise), Lpn is the noise's mean line level over
// the whole critical band, and dLta = Lpt − Lpn + 2 + lg[1 + (fc/502)^2.5].
struct structTone {
    double frequencyHz = 0.0;    // power-weighted centre of the tone's lines
    double toneDb = 0.0;         // Lpt
    double maskingDb = 0.0;      // Lpn
    double audibilityDb = 0.0;   // dLta
    double adjustmentDb = 0.0;   // Kt
};
std::optional<structTone> mostAudibleTone(const std::vector<double>& aWeightedLinePower, double lineHz);
// Kt: 0 below 4 dB of audibility, dLta − 4 up to 10 dB, 6 above.
double toneAdjustment(double audibilityDb);

// The most prominent onset of LpAF values 10 ms apart (NT ACOU 112): an onset is a run of steps
// each rising faster than 10 dB/s; its level difference is the rise from its start to its end
// (the maximum of the rise), its onset rate that difference over its duration, its prominence
// P = 3 lg(onset rate) + 2 lg(level difference).
struct structOnset {
    FileTime start = 0;          // the end of the 10 ms of the value the rise starts from
    double levelDifferenceDb = 0.0;
    double onsetRateDbPerSecond = 0.0;
    double prominence = 0.0;
    double adjustmentDb = 0.0;   // KI
};
std::optional<structOnset> mostProminentOnset(const std::vector<structRatingMeasure::structLpafRun>& runs);
// KI = 1.8 (P − 5) when P > 5, else 0.
double impulseAdjustment(double prominence);

// One row of the rating file.
struct structRatingRow {
    structClockTime time;              // the general row's date and time
    double laeqDb = 0.0;               // from the level records
    std::vector<std::string> tonalBands;
    std::optional<structTone> tone;
    std::optional<structOnset> onset;
    double ratingDb = 0.0;             // LAr
    double audioSeconds = 0.0;
};

// The row of an interval from its measure and its LAeq; the A-weighting of the narrow-band lines is
// the level meter's designed A response.
structRatingRow ratingRowOf(const structRatingMeasure& measure, double laeqDb, const structClockTime& time);
