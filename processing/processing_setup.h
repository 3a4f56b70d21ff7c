// Set-up of the numeric work: per session (calibration gain, what the workers read) and per
// work item (a level meter configured from the item's settings), and the process memory the
// work queue watches.
#pragma once

#include <cstdint>
#include <memory>

#include "processing/work_item.h"
#include "sonalib/sonameter.h"

// What every worker of a session reads; fixed for the session.
struct structWorkerSettings {
    uint32_t leqSeconds = 0;         // one-second Leqs per band Leq value; 0: no band series
    bool bandSeconds = false;        // keep each band's one-second Leqs without the series too
    float calibrationGain = 1.0F;    // 10^(calibration / 20)
    float rangeMultiplier = 1.0F;
};

// 10^(calibration / 20): the product calibration × 0.05 in single precision, the power in
// double, rounded to float (a calibration of 0 gives exactly 1.0).
float calibrationGain(float calibrationDb);

// Resident set size of the process in bytes.
uint64_t processWorkingSetSize();

// The session's worker settings; leqSeconds 0 when the Leq series is off.
structWorkerSettings workerSettingsFor(uint32_t leqSeconds, float calibrationDb, float rangeMultiplier);

// The level meter's number of the lowest band of a set (its bands follow in order).
unsigned firstMeterBand(BandSet bandSet);

// A level meter configured from the item's settings; null, with status saying why, when they
// cannot be used (the caller reports it).
std::unique_ptr<Sonalib::Sonameter> configureSonameter(const structWorkItem& item, Sonalib::Status& status);
