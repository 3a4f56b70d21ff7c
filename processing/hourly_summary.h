// Hourly level files recomputed from the audio: per 100 ms record the A- and C-weighted F-time-
// weighted level at its last sample and the A- and C-weighted Leq of its 4,800 samples, one file
// per clock hour in the logger's own layout.
#pragma once

#include <string>

#include "processing/work_item.h"
#include "results/hourly_file.h"

// At the start of every session with hourly summaries: fresh weighting and time weighting
// states, the session's scale, no rows pending.
void initialiseHourlySummary(const std::string& outputDirectory, float calibrationDb, float rangeMultiplier);
// The header values of a level file the session opened; returns the index records refer to.
uint32_t registerLevelFileHeader(const structHourlyFileHeader& header);
// Computes the rows of an item whose audio was read (nothing when it was not), in pieces of at
// most 600 records. An hour's file is written as soon as a row of a later hour arrives.
void computeHourlyRows(const structThrdParam& item, bool audioRead);
// Writes the last, partial hour of the session.
void finishHourlySummary();
// Asked before an hour's file is written; the hour's rows are dropped when it returns false.
// None (the default) writes every hour.
void setHourlyFileFilter(bool (*keep)(const structHourlyFileHeader& header));
