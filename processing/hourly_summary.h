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

// Asked before an hour's file is written; the hour's rows are dropped when it returns false.
using HourlyFileFilter = std::function<bool(const structHourlyFileHeader& header)>;

class HourlySummary {
public:
    // Fresh weighting and time weighting states, the session's scale, no rows pending. An empty
    // keepHour writes every hour.
    HourlySummary(const std::string& outputDirectory, float calibrationDb, float rangeMultiplier,
                  HourlyFileFilter keepHour = {});
    // The header values of a level file the session opened; returns the index records refer to.
    uint32_t registerLevelFileHeader(const structHourlyFileHeader& header);
    // Computes the rows of an item whose audio was read (nothing when it was not), in pieces of
    // at most 600 records. An item that starts a stretch of audio (startsAudio) first settles the
    // weightings on the audio recorded before it, as much as there is of the 5 s, and before
    // that on the start of the sound reversed in time, so its first rows read neither a meter
    // being switched on nor later sound.
    // An hour's file is written as soon as a row of a later hour arrives.
    void computeHourlyRows(const structWorkPiece& item, bool audioRead);
    // Writes the last, partial hour of the session.
    void finish() { saveRows(); }

private:
    void settle(const std::vector<int16_t>& warmUp);
    void saveRows();
    void appendRow(const structHourlyRow& row, uint32_t levelFile);

    std::string outputDirectory_;
    HourlyFileFilter keepHour_;
    float gain_ = 1.0F;
    float rangeMultiplier_ = 1.0F;
    Sonalib::FWeight weightA_{48000};
    Sonalib::FWeight weightC_{48000};
    Sonalib::TWeight timeA_{Sonalib::TWeight::F, 48000, 48000};
    Sonalib::TWeight timeC_{Sonalib::TWeight::F, 48000, 48000};
    std::vector<structHourlyFileHeader> headers_;
    std::vector<structHourlyRow> rows_;        // rows of the hour being gathered
    uint32_t rowsHeader_ = 0;                  // header of the level file of the first row
};
