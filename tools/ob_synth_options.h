// ob_synth's command line: what session to make (time line, logger settings) and the sound in it
// as a sum of parts. Every time on the session's time line is counted in tenths of a second
// from the session start, the resolution of the level records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "sonalib/meter_settings.h"

constexpr uint64_t kTenthsPerSecond = 10;

enum class SynthPartKind { Sine, White, Pink, Burst, Vehicle, Impulses };

// One part of the sound. Levels are dB of x = sample × range multiplier × 10^(calibration/20)
// (reference 1.0): the RMS level of the part alone, for a vehicle the RMS level at its passing.
struct structSynthPart {
    SynthPartKind kind = SynthPartKind::Sine;
    double frequencyHz = 0.0;         // sine and burst
    double levelDb = 0.0;
    uint64_t startTenth = 0;          // burst: first tenth; vehicle: moment of passing
    uint64_t lengthTenths = 0;        // burst only
    double halfWidthSeconds = 3.0;    // vehicle: time from passing to 3 dB below the peak
    // Impulses (a pile driver, a hammer): perHour bursts of pink noise, the first at startTenth,
    // each rising linearly in amplitude over riseMs to levelDb and falling by e every decayMs.
    double perHour = 0.0;
    double riseMs = 0.0;
    double decayMs = 0.0;
};

// A stretch of the session's time line: [startTenth, startTenth + lengthTenths).
struct structStretch {
    uint64_t startTenth = 0;
    uint64_t lengthTenths = 0;
    double gainDb = 0.0;              // clipping stretches only
    uint64_t endTenth() const { return startTenth + lengthTenths; }
};

// -bursts: tone bursts spread evenly over the session, perHour of them in every hour, their
// lengths stepping evenly from the shortest to the longest over six bursts.
struct structBurstSeries {
    double perHour = 0.0;
    uint64_t shortestTenths = 0;
    uint64_t longestTenths = 0;
    double frequencyHz = 0.0;
    double levelDb = 0.0;
};

struct structSynthOptions {
    std::string outputDirectory;      // the session directory is made inside it
    std::string name = "Synth Session";
    std::string serialNumber = "KS0001";
    structCalendarTime start;         // whole seconds
    FileTime startTime = 0;
    uint64_t durationTenths = 6000;
    Sonalib::TimeWeighting timeWeighting = Sonalib::TimeWeighting::F;   // F (125 ms) or S (1 s)
    double calibrationDb = 0.0;
    double rangeMultiplier = 1.0;
    uint64_t seed = 1;
    double temperature = 21.5;
    double batteryFirst = 7.2;        // battery value of the first record, falling (or rising)
    double batteryLast = 7.2;         // linearly to the value of the last one
    std::vector<structSynthPart> parts;
    std::vector<structBurstSeries> burstSeries;   // made into parts once the duration is known
    std::vector<structStretch> silences;
    std::vector<structStretch> clips;
    std::vector<structStretch> gaps;          // no level records and no audio
    std::vector<structStretch> errors;        // signal condition 3
    std::vector<structStretch> triggers;      // trigger moment and length recorded after it
    bool triggered = false;
    bool timeTrigger = false;                 // "TRIG TYPE: Time": no pre-record
    uint32_t preRecordSeconds = 0;
    uint32_t fileSeconds = 3600;              // longest audio file
    bool listChunk = false;
    bool levelsOnly = false;
    bool help = false;
};

// Parses argv[1 ..]; prints "ERROR - ..." and returns false on the first fault. Times given as
// clock times are resolved against the session start, so they may come before -start.
bool parseSynthOptions(int argc, char** argv, structSynthOptions& options);
void printSynthUsage();
