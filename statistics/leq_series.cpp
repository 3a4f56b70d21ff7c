#include "statistics/leq_series.h"

#include <cmath>

#include "sonalib/dsp.h"

bool isLeqStepEnd(unsigned stepSeconds, unsigned second, unsigned tenth)
{
    if (tenth != 0)
        return false;
    return stepSeconds == 0 ? second == 0 : second % stepSeconds == 0;
}

void LeqSeries::reset()
{
    accumulator_.Reset();
    pending_.clear();
}

void LeqSeries::step(unsigned stepSeconds, float leqDb, uint32_t errorFlag, const structRecordStamp& stamp)
{
    FileTime time = 0;
    const bool timed = clockToFileTime(stamp, time);
    // A record past the open step's end (the records of its end are missing): the step is cut
    // at its last record, so no value mixes the sound of two steps.
    if (accumulator_.count() != 0 && timed && stepEndKnown_ && time > openStepEnd_)
        cutStep(lastStamp_);
    if (accumulator_.count() == 0) {
        // A record stands for the 100 ms ending at its time: one on a boundary ends its step.
        const FileTime stepTicks = FileTime{stepSeconds == 0 ? 60U : stepSeconds} * kTicksPerSecond;
        stepEndKnown_ = timed;
        openStepEnd_ = (time + stepTicks - 1) / stepTicks * stepTicks;
    }
    lastStamp_ = stamp;
    accumulator_.AddSamples(&leqDb, 1, true);
    if (errorFlag == 1)
        accumulator_.overload = true;
    if (isLeqStepEnd(stepSeconds, stamp.second, stamp.tenth))
        queueStep(stamp, 0);
}

void LeqSeries::cutStep(const structRecordStamp& lastRecord)
{
    if (accumulator_.count() != 0)
        queueStep(lastRecord, lastRecord.tenth);
}

void LeqSeries::queueStep(const structRecordStamp& stamp, uint16_t tenth)
{
    structPendingLeq entry;
    entry.time = stamp;
    entry.time.tenth = tenth;
    entry.overload = accumulator_.overload ? 1U : 0U;
    const double power = accumulator_.GetLeq();
    entry.valueDb = std::isnan(power) ? 0.0F : Sonalib::Dsp::powerToDb(power);
    pending_.push_back(entry);
    accumulator_.Reset();
}

std::vector<structLeqRow> LeqSeries::takePending(uint32_t error)
{
    std::vector<structLeqRow> rows;
    rows.reserve(pending_.size());
    for (const auto& entry : pending_) {
        structLeqRow row;
        row.time = entry.time;
        row.error = error;
        row.overload = entry.overload;
        row.levels.push_back(entry.valueDb);
        rows.push_back(std::move(row));
    }
    pending_.clear();
    return rows;
}
