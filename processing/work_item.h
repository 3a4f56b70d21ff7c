// One work item: the level records of one statistics interval (or one triggered stretch of
// audio) with their audio, handed from the run thread to a worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/calendar.h"
#include "sonalib/meter_settings.h"
#include "statistics/band_statistics.h"

constexpr uint64_t kSamplesPerRecord = 4800;
constexpr uint64_t kSamplesPerSecond = 48000;
constexpr uint64_t kRecordsPerChunk = 600;            // a worker conditions at most 60 s at once
constexpr uint64_t kWarmUpSamples = 5 * kSamplesPerSecond;

struct structThrdParam {
    // Time of the record that closed the item: date and hour of its level file, its minute and
    // second, its tenth in the milliseconds field.
    structCalendarTime blockTime;
    std::vector<int16_t> samples;          // 4,800 per record, read when the item is queued
    std::vector<int32_t> recordFlags;      // overload flag (signal condition 2) of each record
    std::vector<int32_t> percentiles;      // the percentile list, truncated to whole numbers
    // The item's own copies of the settings: later changes of the run options (audio disabled
    // by a failed file) never reach an item already gathered.
    structOctaveSettings octave;
    structAuxSettings aux;
    float minimumBattery = 15.0F;
    float temperature = 0.0F;
    uint32_t error = 0;                    // OR of the records' error flags (signal condition 3)
    // Audio that came just before this item's (the end of the previous item, when the stream
    // ran on without a break): run through the meter uncounted so no row starts from silence.
    std::vector<int16_t> warmUpSamples;
    // With hourly summaries on: each record's own time and battery, and which level file held it.
    struct structRecordInfo {
        structCalendarTime time;           // the tenth in the milliseconds field
        float battery = 0.0F;
        uint32_t levelFile = 0;            // index of the level file's header for the summaries
        uint32_t signalCondition = 0;      // the logger's own code: 3 error, 2 overload, else 0
    };
    std::vector<structRecordInfo> records;
    // The runs of records 100 ms apart: more than one when the records have a gap, so the band
    // Leq rows before the gap are stamped where that audio ended.
    std::vector<structAudioStretch> stretches;
    uint64_t sequence = 0;                 // queue order within the session
    std::atomic<uint32_t> done{0};         // set by the worker as its last use of the item
};
