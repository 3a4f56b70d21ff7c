// From 16-bit samples to the level meter: chunks of at most 60 s fed in one-second blocks, each
// block conditioned into floats and tested for overload.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "processing/processing_setup.h"
#include "processing/work_item.h"
#include "sonalib/sonameter.h"
#include "statistics/rating.h"

// The overload threshold in conditioned units: (r × 27600) × g in single precision, which is
// a 16-bit magnitude of 27,600.
float overloadThreshold(float rangeMultiplier, float gain);

// Appends 1 to flags when the block's largest conditioned magnitude (sample × r × g, as
// Sonameter::preCondition gives it) is above the threshold, else 0 (nan never counts). Nothing
// when leqSeconds is 0: no band series, no flags needed.
void checkBlockOverload(const int16_t* samples, uint64_t n, uint32_t leqSeconds, float rangeMultiplier, float gain,
                        std::vector<int32_t>& flags);

// Feeds the piece's audio to the meter: first the warm-up audio (uncounted), then the chunks
// (the first holds the remainder of records when the count is not a multiple of 600, every
// later one 600 records), each fed in blocks of at most one second with one statistics step per
// record and, with the band series or the band seconds on, one short Leq per block, then the lookahead audio (a
// piece's, closing its last steps). overloadFlags gets one entry per block.
void processWorkItem(const structWorkPiece& piece, Sonalib::Sonameter& meter, const structWorkerSettings& settings,
                     std::vector<int32_t>& overloadFlags);

// What one piece of a work item leaves: the totals of every band (bands in order, then the
// extra channel) and its per-block overload flags.
struct structPieceResults {
    std::vector<Sonalib::structBandTotals> bands;
    std::vector<int32_t> overloadFlags;
    structRatingMeasure rating;   // -rating only
};

// Records of the first piece of an item of the given records; every later piece holds
// kRecordsPerPiece. Pieces so start on the item's chunk boundaries and are fed in the same
// blocks and statistics steps as the whole item would be.
uint64_t firstPieceRecords(uint64_t records);

// One piece of a work item: which of its records, where their audio starts, and how it stands to
// the item's runs of records 100 ms apart (its stretches).
struct structPiecePlan {
    uint64_t firstRecord = 0;
    uint64_t count = 0;
    FileTime audioStart = 0;       // the start of its first record's 100 ms
    uint64_t stretchOffset = 0;    // records of its stretch before it
    bool startsStretch = false;
    bool lastOfItem = false;
};

// The pieces of an item whose records run in the given stretches: each stretch on its own, cut
// as firstPieceRecords says, so a piece's audio is one run of time. An item without gaps is one
// stretch.
std::vector<structPiecePlan> planPieces(const std::vector<structAudioStretch>& stretches);

// The warm-up length of a later piece of an item, given the audio available before it and the
// samples the item's meter would have been fed by then (its warm-up and the earlier pieces):
// all of them when available, else kPieceWarmUpSamples or a little more, in the same phase of the
// bank's decimation cycle, so the piece's low bands match the whole item's.
uint64_t pieceWarmUpLength(uint64_t available, uint64_t fedBefore);

// The warm-up of a piece whose audio continues none before it (a session's first audio, a
// recording that starts a new stretch), so that its meter starts as one that had been on, not at
// rest: kPieceWarmUpSamples of the piece's start looped, with the loop length (between half of
// and all of 10 s, or of the audio when shorter) after which the audio repeats its first second
// most closely. Steady sound then runs on through the junction with every tone in phase; the
// start reversed in time would turn each tone's phase about and leave its band dipping for a
// while after the junction. Less than 8 ms of audio is reversed.
std::vector<int16_t> settledWarmUp(const std::vector<int16_t>& samples);

// The records [firstRecord, firstRecord + count) of an item as a piece: their flags and hourly
// record facts. No audio: that is the caller's.
std::shared_ptr<structWorkPiece> pieceOf(std::shared_ptr<const structWorkItem> item, uint64_t firstRecord,
                                         uint64_t count);

// Feeds a piece to a meter configured for it (processWorkItem) and takes its bands' totals.
structPieceResults measurePiece(const structWorkPiece& piece, Sonalib::Sonameter& meter,
                                const structWorkerSettings& settings);

// Appends the results of the piece that follows.
void appendPiece(structPieceResults& results, structPieceResults&& next);
