// Hourly level files recomputed from the audio: per 100 ms record the A- and C-weighted F-time-
// weighted level at its last sample and the A- and C-weighted Leq of its 4,800 samples, one file
// per clock hour in the logger's own layout.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "processing/work_item.h"
#include "results/hourly_file.h"
#include "sonalib/fweight.h"
#include "sonalib/tweight.h"

// Asked before an hour's file is named: the name of a session before this one in the run's
// order that writes the same hour and so keeps the logger's file name, or empty when none does.
using HourlyNameOwner = std::function<std::string(const structHourlyFileHeader& header)>;

// Where a session's hourly files go and how they are named.
struct structHourlyNaming {
    std::string directory;     // ends in '/': the output directory, or in bin mode the session's folder
    std::string sessionName;   // the session's name as its result file names carry it
    // The directory is shared with other sessions' hourly files: an hour that another session
    // writes, or whose file of the logger's name holds another session's records, is written as
    // "<session>_YYYYMMDD_HH.csv".
    bool shared = false;
    HourlyNameOwner owner;     // empty: no other session of the run writes this session's hours
};

class HourlySummary {
public:
    // Fresh weighting and time weighting states, the session's scale, no rows pending.
    HourlySummary(structHourlyNaming naming, float calibrationDb, float rangeMultiplier);
    // The header values of a level file the session opened; returns the index records refer to.
    uint32_t registerLevelFileHeader(const structHourlyFileHeader& header);
    // Computes the rows of an item whose audio was read (nothing when it was not), in pieces of
    // at most 600 records. An item that starts a stretch of audio (startsAudio) first settles the
    // weightings on the audio recorded before it, as much as there is of the 5 s, and before
    // that on the start of the sound reversed in time, so its first rows read neither a meter
    // being switched on nor later sound.
    // An hour's file is written as soon as a row of a later hour arrives.
    void computeHourlyRows(const structWorkPiece& piece, bool audioRead);
    // Writes the last, partial hour of the session. The first hourly file of the session that
    // could not be written, or ok.
    Status finish()
    {
        saveRows();
        return failure_;
    }

private:
    void settle(const std::vector<int16_t>& warmUp);
    void saveRows();
    std::string hourFilePath(const structHourlyFileHeader& header);
    void appendRow(const structHourlyRow& row, uint32_t levelFile);

    structHourlyNaming naming_;
    bool namedAfterSession_ = false;           // said once per session
    Status failure_;                           // the first hourly file that could not be written
    float gain_ = 1.0F;
    float rangeMultiplier_ = 1.0F;
    Sonalib::FWeight weightA_{kAudioSampleRateHz};
    Sonalib::FWeight weightC_{kAudioSampleRateHz};
    Sonalib::TWeight timeA_{TimeWeighting::F, kAudioSampleRateHz, kAudioSampleRateHz};
    Sonalib::TWeight timeC_{TimeWeighting::F, kAudioSampleRateHz, kAudioSampleRateHz};
    std::vector<structHourlyFileHeader> headers_;
    std::vector<structHourlyRow> rows_;        // rows of the hour being gathered
    uint32_t rowsHeader_ = 0;                  // header of the level file of the first row
};
