// The broadband Leq series: one Leq every N seconds from the level records' 100 ms Leq values,
// held until the general interval that contains it is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/calendar.h"
#include "sonalib/leq.h"
#include "statistics/general_statistics.h"
#include "statistics/interval_result.h"

// True when the record stamped second.tenth ends a Leq step of the given seconds (0 = 60).
bool isLeqStepEnd(unsigned stepSeconds, unsigned second, unsigned tenth);

class LeqSeries {
public:
    // Clears the accumulator, its overload mark and the pending values: every session starts
    // afresh.
    void reset();
    // One record's 100 ms Leq (dB) and error flag. At a step end the value is queued; a record
    // past the end of the step it should have closed (a gap) first queues that step cut short.
    void step(unsigned stepSeconds, float leqDb, uint32_t errorFlag, const structRecordStamp& stamp);
    // The records stop before the step's end (a gap, or the session's end): the step so far is
    // queued, stamped at its last record with the tenth kept. Nothing when the step is empty.
    void cutStep(const structRecordStamp& lastRecord);
    // The queued values as rows, oldest first, each marked with the given error; the queue is
    // emptied.
    std::vector<structLeqRow> takePending(uint32_t error);
    size_t pendingCount() const { return pending_.size(); }

private:
    // Queues the accumulated value stamped at stamp (the tenth printed as given) and restarts.
    void queueStep(const structRecordStamp& stamp, uint16_t tenth);

    struct structPendingLeq {
        structClockTime time;      // the stamp of the step's last record
        uint32_t overload = 0;
        float valueDb = 0.0F;
    };
    Sonalib::Leq accumulator_;
    // The open step: where it ends (true time; unknown when its first record's time is invalid)
    // and its last record so far.
    FileTime openStepEnd_ = 0;
    bool stepEndKnown_ = false;
    structRecordStamp lastStamp_;
    std::vector<structPendingLeq> pending_;
};
