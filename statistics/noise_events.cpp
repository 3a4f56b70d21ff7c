#include "statistics/noise_events.h"

#include <algorithm>
#include <cmath>

#include "input/audio_time.h"
#include "input/level_file.h"
#include "input/timestamps.h"
#include "sonalib/stats.h"

namespace {

constexpr double kSpanDb = 10.0;   // the span that sound exposure is integrated over: LAmax - 10 dB

double energyOf(float levelDb)
{
    return std::pow(10.0, static_cast<double>(levelDb) / 10.0);
}

double levelOf(double energy)
{
    return 10.0 * std::log10(energy);
}

} // namespace

NoiseEventDetector::NoiseEventDetector(const structEventSettings& settings) : settings_(settings) {}

void NoiseEventDetector::addRecord(const structLevelFileHeader& header, const structLevelRecord& record)
{
    structEventRecord r;
    if (!recordFileTime(header, record.minute, record.second, record.tenth, r.time))
        return;
    r.splA = record.splA;
    r.splC = record.splC;
    r.leqA = record.leqA;
    r.error = record.errorFlag != 0;
    r.overload = record.overloadFlag != 0;
    // A fixed threshold judges each record at once, so an event is decided as soon as its hold
    // has passed.
    if (!settings_.relative) {
        step(r, static_cast<float>(settings_.thresholdTenths / 10.0));
        return;
    }
    const uint64_t key = clockHourKey(header.time.year, header.time.month, header.time.day, header.time.hour);
    if (!hour_.empty() && key != hourKey_)
        judgeHour();
    hourKey_ = key;
    hour_.push_back(r);
}

void NoiseEventDetector::finish()
{
    judgeHour();
    if (open_)
        closeEvent(true);
}

std::vector<structNoiseEvent> NoiseEventDetector::takeEvents()
{
    std::vector<structNoiseEvent> events;
    events.swap(decided_);
    return events;
}

FileTime NoiseEventDetector::undecidedFrom() const
{
    auto startOf = [](FileTime record) { return record > kTicksPerRecord ? record - kTicksPerRecord : 0; };
    if (open_)
        return startOf(event_.first);
    if (!hour_.empty())
        return startOf(hour_.front().time);
    return haveLast_ ? lastTime_ : 0;
}

// The hour's threshold, then its records one by one.
void NoiseEventDetector::judgeHour()
{
    if (hour_.empty())
        return;
    double threshold = settings_.thresholdTenths / 10.0;
    if (settings_.relative) {
        std::vector<float> levels;
        levels.reserve(hour_.size());
        for (const structEventRecord& r : hour_)
            levels.push_back(r.splA);
        threshold += static_cast<double>(Sonalib::exceedanceLevel(levels, 90.0));
    }
    // Compared in the records' own precision: a record of exactly the threshold is not above it.
    const auto level = static_cast<float>(threshold);
    for (const structEventRecord& r : hour_)
        step(r, level);
    hour_.clear();
}

void NoiseEventDetector::step(const structEventRecord& r, float threshold)
{
    const bool continuous = haveLast_ && r.time == lastTime_ + kTicksPerRecord;
    haveLast_ = true;
    lastTime_ = r.time;
    if (open_ && !continuous)
        closeEvent(true);
    const bool above = r.splA > threshold;
    if (!open_) {
        if (!above)
            return;
        open_ = true;
        event_ = structOpenEvent{};
        event_.first = r.time;
        event_.threshold = threshold;
        commit(r);
        return;
    }
    if (above) {
        for (const structEventRecord& held : event_.held)
            commit(held);
        event_.held.clear();
        commit(r);
        return;
    }
    event_.held.push_back(r);
    if (r.time - event_.last >= uint64_t{settings_.holdTenths} * kTicksPerRecord)
        closeEvent(false);
}

// The record joins the event: its sums, maxima, flags and the 10 dB span around LAmax.
void NoiseEventDetector::commit(const structEventRecord& r)
{
    structOpenEvent& e = event_;
    const double energy = energyOf(r.leqA);
    e.last = r.time;
    e.energy += energy;
    ++e.count;
    e.error = e.error || r.error;
    e.overload = e.overload || r.overload;
    if (e.count == 1 || r.splC > e.lcmax)
        e.lcmax = r.splC;

    structSegment segment{r.splA, energy, 1};
    if (e.count == 1 || r.splA > e.lamax) {
        // A new maximum: its span reaches back over the records whose levels since then all lie
        // within 10 dB of it; the rest can join no later (higher) maximum's span either.
        e.lamax = r.splA;
        e.lmaxTime = r.time;
        const double floor = static_cast<double>(r.splA) - kSpanDb;
        size_t keep = e.segments.size();
        while (keep > 0 && static_cast<double>(e.segments[keep - 1].minimum) >= floor)
            --keep;
        e.segments.erase(e.segments.begin(), e.segments.begin() + static_cast<std::ptrdiff_t>(keep));
        e.spanEnergy = energy;
        e.spanCount = 1;
        for (const structSegment& s : e.segments) {
            e.spanEnergy += s.energy;
            e.spanCount += s.count;
        }
        e.spanOpen = true;
        e.segments.push_back(segment);
        return;
    }
    if (static_cast<double>(r.splA) < static_cast<double>(e.lamax) - kSpanDb) {
        // Below the span: it closes, and nothing before this record can join a later one.
        e.spanOpen = false;
        e.segments.clear();
        return;
    }
    if (e.spanOpen) {
        e.spanEnergy += energy;
        ++e.spanCount;
    }
    while (!e.segments.empty() && e.segments.back().minimum >= r.splA) {
        segment.energy += e.segments.back().energy;
        segment.count += e.segments.back().count;
        e.segments.pop_back();
    }
    e.segments.push_back(segment);
}

void NoiseEventDetector::closeEvent(bool cut)
{
    open_ = false;
    const structOpenEvent& e = event_;
    const FileTime start = e.first - kTicksPerRecord;
    const FileTime span = e.last - start;
    if (span < uint64_t{settings_.minimumTenths} * kTicksPerRecord)
        return;
    structNoiseEvent out;
    out.number = ++eventCount_;
    out.start = start;
    out.end = e.last;
    out.lmaxTime = e.lmaxTime;
    out.durationSeconds = static_cast<double>(span) / static_cast<double>(kTicksPerSecond);
    out.laeq = levelOf(e.energy / static_cast<double>(e.count));
    out.lae = out.laeq + 10.0 * std::log10(out.durationSeconds);
    out.lamax = e.lamax;
    out.lcmax = e.lcmax;
    out.duration10Seconds = static_cast<double>(e.spanCount) / 10.0;
    out.lae10 = levelOf(e.spanEnergy / 10.0);
    out.threshold = e.threshold;
    out.cut = cut;
    out.error = e.error;
    out.overload = e.overload;
    decided_.push_back(out);
}
