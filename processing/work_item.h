// One work item: the level records of one statistics interval (or one triggered stretch of
// audio) gathered on the run thread. Its audio goes to the workers in pieces (planPieces): a
// work piece holds a stretch of the item's records, their audio and what its meter runs through
// before and after it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "input/audio_time.h"
#include "platform/calendar.h"
#include "results/meter_vocabulary.h"
#include "statistics/band_statistics.h"

constexpr uint64_t kRecordsPerChunk = 600;            // a worker conditions at most 60 s at once
constexpr uint64_t kWarmUpSamples = 5 * kAudioSampleRateHz;
// A work item is measured in pieces of at most this many records (5 minutes), each on a worker
// of its own, whatever the statistics interval: the audio held at once stays small, and the
// pieces of a long interval run in parallel.
constexpr uint64_t kRecordsPerPiece = 5 * kRecordsPerChunk;
// A piece after the first warms up on this much of the item's audio before it, or a little more
// (kDecimationCycle): the bank's half-band decimators ring for seconds at the lowest levels, and
// after 10 s even a band 100 dB below the loudest reads as the whole item's.
constexpr uint64_t kPieceWarmUpSamples = 10 * kAudioSampleRateHz;
// The filter bank halves the rate level by level, at most 12 times: its decimation phases repeat
// every 4,096 input samples. A piece whose meter has seen the same input count modulo this cycle
// as the item's meter would have at that point samples its low bands at the same instants.
constexpr uint64_t kDecimationCycle = 4096;
// The bank's pipeline holds the last few samples of every level (three at the level's rate):
// this much of the audio after a piece closes its last statistics steps.
constexpr uint64_t kStepLookaheadSamples = 2 * kDecimationCycle;

struct structWorkItem {
    // Time of the record that closed the item: date and hour of its level file, its minute,
    // second and tenth.
    structClockTime blockTime;
    std::vector<int32_t> recordFlags;      // overload flag (signal condition 2) of each record
    std::vector<int32_t> percentiles;      // the percentile list, truncated to whole numbers
    // The item's own copies of the settings: later changes of the run options (audio disabled
    // by a failed file) never reach an item already gathered.
    structOctaveSettings octave;
    structAuxSettings aux;
    float minimumBattery = 15.0F;
    float temperature = 0.0F;
    uint32_t error = 0;                    // OR of the records' error flags (signal condition 3)
    // With hourly summaries on: each record's own time and battery, and which level file held it.
    struct structRecordInfo {
        structClockTime time;
        float battery = 0.0F;
        uint32_t levelFile = 0;            // index of the level file's header for the summaries
        uint32_t signalCondition = 0;      // the logger's own code: 3 error, 2 overload, else 0
    };
    std::vector<structRecordInfo> records;
    // The runs of records 100 ms apart: more than one when the records have a gap, so the band
    // Leq rows before the gap are stamped where that audio ended.
    std::vector<structAudioStretch> stretches;
    // Closed before the record on its interval's boundary came (a gap, or the session's end): its
    // rows are stamped at rowTime, the interval's end, and its band Leq series ends at its last
    // record instead of at that end.
    bool closedEarly = false;
    FileTime rowTime = 0;
    // -rating: the item's audio is measured for its rating too; its records' LEQ-A energy sum
    // stands in for its interval's LAeq when the interval's general row never came.
    bool rating = false;
    double recordsLeqAEnergy = 0.0;
    uint64_t recordsLeqACount = 0;
    uint64_t sequence = 0;                 // queue order within the session
};

// A piece of a work item: a stretch of the item's records with their audio and what its meter
// runs through before and after it (pieceOf, then the work queue's read). The item, no longer
// changed once its pieces are made, gives the settings and facts.
struct structWorkPiece {
    std::shared_ptr<const structWorkItem> item;
    uint32_t index = 0;                    // which piece of its item, from 0
    FileTime audioStart = 0;               // where its audio starts
    std::vector<int16_t> samples;          // 4,800 per record
    std::vector<int32_t> recordFlags;      // the item's, of the piece's records
    std::vector<structWorkItem::structRecordInfo> records;   // likewise, with hourly summaries on
    // Audio that came just before the piece's (the end of the piece or item before, when the
    // stream ran on without a break), or for a piece that starts the audio its own start looped
    // (startsAudio): run through the meter uncounted so no row starts from rest.
    std::vector<int16_t> warmUpSamples;
    // The piece's audio continues none before it (a session's first audio, a new recording): its
    // warm-up is the looped start of its own audio (settledWarmUp), set before the audio read
    // observer sees the piece.
    bool startsAudio = false;
    // With startsAudio: the warm-up is audio recorded just before the piece (a gap in the level
    // records only), not its own start looped.
    bool warmUpRecorded = false;
    // With startsAudio and a looped warm-up: the audio recorded just before the piece where there
    // is some, less than kWarmUpSamples (the hourly levels' broadband detectors run over it).
    std::vector<int16_t> recordedBefore;
    // A piece after the first of its item: its warm-up ends where the piece before ended, in the
    // middle of the item's statistics steps.
    bool continuesItem = false;
    // A piece before the last of its item: the audio just after it, which closes its last
    // statistics steps as the whole item's meter would close them.
    std::vector<int16_t> lookaheadSamples;
};
