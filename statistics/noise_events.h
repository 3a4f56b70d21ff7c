// Noise events found in the level records: a threshold on the time-weighted A level (SPL-A), a
// minimum duration and an end hold, and each event measured from its 100 ms records.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/calendar.h"

struct structLevelFileHeader;
struct structLevelRecord;

// How events are found. Levels and times in tenths, as the option takes them.
struct structEventSettings {
    bool relative = false;            // threshold = the clock hour's L90 of SPL-A + thresholdTenths / 10
    int32_t thresholdTenths = 0;      // dB, or dB above the background when relative
    uint32_t minimumTenths = 10;      // seconds: shorter events are dropped
    uint32_t holdTenths = 20;         // seconds at or below the threshold that end an event
};

// One event. Times are record times: a record stands for the 100 ms that end at its time.
struct structNoiseEvent {
    uint32_t number = 0;              // from 1, in time order within the session
    FileTime start = 0;               // the start of the first record above the threshold
    FileTime end = 0;                 // the last record above it
    FileTime lmaxTime = 0;            // the first record of the highest SPL-A
    double durationSeconds = 0.0;     // end - start
    double laeq = 0.0;                // energy mean of the records' LEQ-A
    double lae = 0.0;                 // laeq + 10·lg(duration / 1 s)
    double lamax = 0.0;               // highest SPL-A
    double lcmax = 0.0;               // highest SPL-C
    double duration10Seconds = 0.0;   // the records around LAmax within 10 dB of it
    double lae10 = 0.0;               // exposure of those records
    float threshold = 0.0F;           // the level the event's first record exceeded
    bool cut = false;                 // ended by a gap in the records or by the session's end
    bool error = false;               // a record of signal condition 3 inside
    bool overload = false;            // a record of signal condition 2 inside
};

// The record as the detector keeps it.
struct structEventRecord {
    FileTime time = 0;
    float splA = 0.0F;
    float splC = 0.0F;
    float leqA = 0.0F;
    bool error = false;
    bool overload = false;
};

// Finds and measures the events of one session, fed its level records in order. With a relative
// threshold the records of a clock hour are kept until the hour is complete: the hour's L90 is
// needed before any of its records can be judged. An event never spans a gap in the records (a record that is
// not 100 ms after the one before) nor the session's end: it ends there and is flagged cut.
class NoiseEventDetector {
public:
    explicit NoiseEventDetector(const structEventSettings& settings);

    // One record of the level file whose header is given. Records with no valid time are skipped.
    void addRecord(const structLevelFileHeader& header, const structLevelRecord& record);
    // The session's end: the last hour is judged and an event still open is cut.
    void finish();
    // The events decided since the last call, in time order.
    std::vector<structNoiseEvent> takeEvents();
    // Events kept so far.
    uint32_t eventCount() const { return eventCount_; }
    // No event still to be decided starts before this time: the start of the open event, of the
    // first record not yet judged, or the last record's time.
    FileTime undecidedFrom() const;

private:
    // Suffix minima of the SPL-A of the records since the 10 dB span around the current
    // maximum could last grow: what a later, higher maximum can still take into its span.
    struct structSegment {
        float minimum = 0.0F;
        double energy = 0.0;
        uint64_t count = 0;
    };
    struct structOpenEvent {
        FileTime first = 0;
        FileTime last = 0;            // the last record committed (the last above so far)
        float threshold = 0.0F;
        double energy = 0.0;
        uint64_t count = 0;
        float lamax = 0.0F;
        FileTime lmaxTime = 0;
        float lcmax = 0.0F;
        bool error = false;
        bool overload = false;
        // The 10 dB span around lamax and what may still join a later maximum's span.
        bool spanOpen = false;
        double spanEnergy = 0.0;
        uint64_t spanCount = 0;
        std::vector<structSegment> segments;
        // The records at or below the threshold since the last above: they join the event only
        // when the level rises above it again before the hold has passed.
        std::vector<structEventRecord> held;
    };

    void judgeHour();
    void step(const structEventRecord& record, float threshold);
    void commit(const structEventRecord& record);
    void closeEvent(bool cut);

    structEventSettings settings_;
    std::vector<structEventRecord> hour_;   // the records of the clock hour being read
    uint64_t hourKey_ = 0;                  // year, month, day and hour of its level file
    bool haveLast_ = false;
    FileTime lastTime_ = 0;                 // the last record judged
    bool open_ = false;
    structOpenEvent event_;
    std::vector<structNoiseEvent> decided_;
    uint32_t eventCount_ = 0;
};
