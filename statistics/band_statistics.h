// Band results of one work item: the statistics of every band (and the extra channel) from its
// own level meter, and its band Leq series rows.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/calendar.h"
#include "sonalib/leq.h"
#include "sonalib/sonameter.h"
#include "statistics/interval_result.h"

// The statistics of one band for one work item (levels in dB).
struct structBandStats {
    float lmin = 0.0F;
    float lmax = 0.0F;
    float leq = 0.0F;
    float battery = 0.0F;
    float lpeak = 0.0F;
    uint32_t overload = 0;
    std::vector<float> percentileValues;
    float temperature = 0.0F;
};

// What a work item contributes to every band's row besides the meter's levels.
struct structItemFacts {
    float minimumBattery = 0.0F;
    float temperature = 0.0F;
    uint32_t error = 0;          // a record of the item had signal condition 3
};

// The statistics of every band of a work item (the extra channel last) from their totals over
// all of the item's audio; percents: the item's percentile list.
std::vector<structBandStats> bandStatisticsOf(const std::vector<Sonalib::structBandTotals>& totals,
                                              const std::vector<int32_t>& percents, const structItemFacts& facts);

// A row of a statistics file from a band's statistics, stamped with the item's end time.
structIntervalResult bandResultRow(const structBandStats& stats, const structCalendarTime& end);

// A run of level records 100 ms apart inside one work item, and the time of its last record.
// The item's audio is the audio of its stretches one after the other.
struct structAudioStretch {
    uint64_t records = 0;
    FileTime lastRecord = 0;        // true time: the tenth as 100 ms
};

// The band Leq series of one work item: groups of leqSeconds one-second Leqs ending exactly at
// the item's end time (only the first group can be shorter), one level per band (the extra
// channel last), each row's overload the number of overloaded seconds in its group.
// bandShortLeqs[i] is band i's list (all of the same length); levels come out in dB.
// When the item's records have gaps (more than one stretch), the seconds of each stretch but
// the last are counted back from that stretch's own last record and grouped by the clock's
// series steps, like the broadband rows, the step cut short by the gap stamped at that last
// record: no row is stamped inside a gap. A gap that ends before the step's end cuts nothing:
// the seconds on both sides make that step's row, as in the broadband series. A second that
// spans a gap belongs to the stretch
// that holds its end. With lastStretchCut (the item was closed before its end time came: a gap
// across its end, or the session's end) the last stretch ends at its own last record the same
// way. pieceRecords: the records of each piece the item was measured in (empty: one piece), which
// tell where each one-second Leq ends. Rows whose time cannot be converted print "date error"
// and are left out.
std::vector<structLeqRow> bandLeqRows(unsigned leqSeconds, FileTime end,
                                      const std::vector<const std::vector<Sonalib::Leq>*>& bandShortLeqs,
                                      const std::vector<int32_t>& overloadFlags,
                                      const std::vector<structAudioStretch>& stretches = {},
                                      bool lastStretchCut = false, const std::vector<uint64_t>& pieceRecords = {});

// One of a work item's one-second blocks as its band statistics measured it: where it lies on
// the time line and each band's Leq over it.
struct structBandSecond {
    FileTime start = 0;
    FileTime end = 0;
    std::vector<Sonalib::Leq> bands;
};

// The one-second blocks of a work item whose records run in the given stretches, measured in
// pieces of the given records (empty: one piece), with the per-block Leqs of each band
// (bandShortLeqs[i] is band i's list). A block lies inside one stretch: it ends where its last
// sample lies, counted back from its stretch's last record. Empty when the lists do not hold one
// Leq per block.
std::vector<structBandSecond> bandSeconds(const std::vector<structAudioStretch>& stretches,
                                          const std::vector<uint64_t>& pieceRecords,
                                          const std::vector<const std::vector<Sonalib::Leq>*>& bandShortLeqs);

// Each band's level in dB over the blocks (in time order) that hold the span [from, to), the
// spectrum of what the band statistics measured there; empty unless those blocks follow one
// another without a hole from before from to after to.
std::vector<float> spanBandLevels(const std::deque<structBandSecond>& seconds, FileTime from, FileTime to);
