#include "statistics/band_statistics.h"

#include <algorithm>
#include <cmath>

#include "input/audio_time.h"
#include "platform/console.h"
#include "sonalib/dsp.h"

std::vector<structBandStats> bandStatisticsOf(const std::vector<Sonalib::structBandTotals>& totals,
                                              const std::vector<int32_t>& percents, const structItemFacts& facts)
{
    const std::vector<double> percentValues(percents.begin(), percents.end());
    std::vector<structBandStats> out;
    out.reserve(totals.size());
    for (const auto& band : totals) {
        structBandStats s;
        Sonalib::bandLevels(band, percentValues, &s.leq, &s.lmin, &s.lmax, &s.percentileValues, &s.lpeak);
        s.battery = facts.minimumBattery;
        s.temperature = facts.temperature;
        s.overload = facts.error != 0 ? 1U : 0U;
        out.push_back(std::move(s));
    }
    return out;
}

structIntervalResult bandResultRow(const structBandStats& stats, const structCalendarTime& end)
{
    structIntervalResult r;
    r.time = clockTimeOf(end);
    r.time.tenth = 0;
    r.error = 0;
    r.overload = stats.overload;
    r.temperature = stats.temperature;
    r.battery = stats.battery;
    r.lmin = stats.lmin;
    r.lmax = stats.lmax;
    r.leq = stats.leq;
    r.lpeak = stats.lpeak;
    r.percentileValues = stats.percentileValues;
    return r;
}

namespace {

// One row of the short Leqs [start, start + size), stamped at time (true time; its tenth is 0 when
// tenths are not kept).
void appendLeqRow(size_t start, size_t size, FileTime time,
                  const std::vector<const std::vector<Sonalib::Leq>*>& bandShortLeqs,
                  const std::vector<int32_t>& overloadFlags, bool keepTenths, std::vector<structLeqRow>& rows)
{
    structLeqRow row;
    int32_t overloaded = 0;
    for (size_t k = start; k < start + size && k < overloadFlags.size(); ++k)
        overloaded += overloadFlags[k];
    row.overload = static_cast<uint32_t>(overloaded);
    for (const auto* list : bandShortLeqs) {
        Sonalib::Leq sum;
        for (size_t k = start; k < start + size && k < list->size(); ++k)
            sum.AddSamples((*list)[k]);
        const double power = sum.GetLeq();
        row.levels.push_back(std::isnan(power) ? Sonalib::Dsp::kFloorDb : Sonalib::Dsp::powerToDb(power));
    }
    structCalendarTime calendar;
    if (fileTimeToCalendar(time, calendar)) {
        row.time = clockTimeOf(calendar);
        if (!keepTenths)
            row.time.tenth = 0;
        rows.push_back(std::move(row));
    } else {
        consolePrint("date error");
    }
}

// The rows of an item's series, group by group. The seconds of a step that a gap cut short are
// held back when the audio goes on before that step's end (the gap lies inside the step, as the
// broadband series has it): they join the next group that ends the same step, or are written
// as a cut step when none does.
class LeqRowBuilder {
public:
    LeqRowBuilder(const std::vector<const std::vector<Sonalib::Leq>*>& bandShortLeqs,
                  const std::vector<int32_t>& overloadFlags, std::vector<structLeqRow>& rows)
        : bandShortLeqs_(bandShortLeqs), overloadFlags_(overloadFlags), rows_(rows)
    {
    }
    // The seconds [start, start + size), the step ending at stepEnd; written stamped at time
    // (true time; keepTenths for a step cut short).
    void group(size_t start, size_t size, FileTime stepEnd, FileTime time, bool keepTenths)
    {
        if (heldSize_ != 0 && heldStepEnd_ == stepEnd) {
            start = heldStart_;   // the held seconds come just before these
            size += heldSize_;
            heldSize_ = 0;
        }
        flushHeld();
        appendLeqRow(start, size, time, bandShortLeqs_, overloadFlags_, keepTenths, rows_);
    }
    // A step cut short at time by a gap that ends before stepEnd.
    void hold(size_t start, size_t size, FileTime stepEnd, FileTime time)
    {
        flushHeld();
        heldStart_ = start;
        heldSize_ = size;
        heldStepEnd_ = stepEnd;
        heldTime_ = time;
    }
    void flushHeld()
    {
        if (heldSize_ != 0)
            appendLeqRow(heldStart_, heldSize_, heldTime_, bandShortLeqs_, overloadFlags_, true, rows_);
        heldSize_ = 0;
    }

private:
    const std::vector<const std::vector<Sonalib::Leq>*>& bandShortLeqs_;
    const std::vector<int32_t>& overloadFlags_;
    std::vector<structLeqRow>& rows_;
    size_t heldStart_ = 0;
    size_t heldSize_ = 0;
    FileTime heldStepEnd_ = 0;
    FileTime heldTime_ = 0;
};

// The seconds of the item's last stretch: groups of leqSeconds back from the item's end, the
// first group taking the remainder.
void appendGroupsBackFromEnd(unsigned leqSeconds, FileTime end, size_t first, size_t count, LeqRowBuilder& rows)
{
    if (count == 0)
        return;
    FileTime t = end - static_cast<FileTime>(count) * kTicksPerSecond;
    size_t group = count % leqSeconds != 0 ? count % leqSeconds : leqSeconds;
    for (size_t start = first; start < first + count; start += group, group = leqSeconds) {
        t += static_cast<FileTime>(group) * kTicksPerSecond;
        rows.group(start, group, t, t, false);
    }
}

// Where in the item's audio each short Leq ends. A worker feeds a piece of r records in chunks
// of 600 records, the first taking the remainder, each chunk in one-second blocks of which the
// chunk's last may be shorter; the pieces follow one another.
std::vector<uint64_t> blockEndSamples(const std::vector<uint64_t>& pieceRecords)
{
    std::vector<uint64_t> ends;
    uint64_t pieceStart = 0;
    for (const uint64_t records : pieceRecords) {
        uint64_t chunkStart = pieceStart;
        for (uint64_t first = 0, count = records % 600 != 0 ? records % 600 : 600; first < records;
             first += count, count = 600) {
            const uint64_t length = std::min(count, records - first) * kSamplesPerRecord;
            for (uint64_t p = 0; p < length; p += kAudioSampleRateHz)
                ends.push_back(chunkStart + std::min(p + kAudioSampleRateHz, length));
            chunkStart += length;
        }
        pieceStart = chunkStart;
    }
    return ends;
}

// Where the item's short Leqs end, from its pieces' records (none given: one piece of all the
// stretches' records).
std::vector<uint64_t> blockEndsOf(const std::vector<structAudioStretch>& stretches,
                                  const std::vector<uint64_t>& pieceRecords)
{
    std::vector<uint64_t> pieces = pieceRecords;
    if (pieces.empty()) {
        pieces.push_back(0);
        for (const auto& stretch : stretches)
            pieces.back() += stretch.records;
    }
    return blockEndSamples(pieces);
}

// The time at sample of an item's audio (on a record boundary), counted back from the end of the
// stretch that holds it: stretchEnd, its last record's time, at stretchEndSample.
FileTime timeOfSample(FileTime stretchEnd, uint64_t stretchEndSample, uint64_t sample)
{
    return stretchEnd - (stretchEndSample - sample) / kSamplesPerRecord * kTicksPerRecord;
}

// The seconds [first, first + count) of a stretch that ends before the item's end time (a gap,
// or the item was closed early), the stretch's audio ending at sample stretchEndSample of the
// item and at its last record's time: each second ends where its last sample lies; they are
// grouped by the series' clock steps (ending at whole multiples of leqSeconds, as the broadband
// rows are), and the step the stretch's end cuts short is stamped at its last record, unless
// the next stretch starts at nextStart before that step's end (0: no next stretch).
void appendGroupsBeforeGap(unsigned leqSeconds, FileTime stretchEnd, uint64_t stretchEndSample, FileTime nextStart,
                           const std::vector<uint64_t>& blockEnds, size_t first, size_t count, LeqRowBuilder& rows)
{
    const FileTime step = static_cast<FileTime>(leqSeconds) * kTicksPerSecond;
    auto stepEnd = [&](size_t j) {
        // 4,800 samples (one record) are 1,000,000 ticks; both ends lie on record boundaries.
        const uint64_t blockEnd = j < blockEnds.size() ? blockEnds[j] : (j + 1) * kAudioSampleRateHz;
        const FileTime secondEnd = timeOfSample(stretchEnd, stretchEndSample, std::min(stretchEndSample, blockEnd));
        return (secondEnd + step - 1) / step * step;
    };
    size_t start = first;
    while (start < first + count) {
        const FileTime groupEnd = stepEnd(start);
        size_t size = 1;
        while (start + size < first + count && stepEnd(start + size) == groupEnd)
            ++size;
        const bool cut = groupEnd > stretchEnd;
        if (cut && nextStart != 0 && nextStart <= groupEnd)
            rows.hold(start, size, groupEnd, stretchEnd);
        else
            rows.group(start, size, groupEnd, cut ? stretchEnd : groupEnd, cut);
        start += size;
    }
}

} // namespace

std::vector<structLeqRow> bandLeqRows(unsigned leqSeconds, FileTime end,
                                      const std::vector<const std::vector<Sonalib::Leq>*>& bandShortLeqs,
                                      const std::vector<int32_t>& overloadFlags,
                                      const std::vector<structAudioStretch>& stretches, bool lastStretchCut,
                                      const std::vector<uint64_t>& pieceRecords)
{
    std::vector<structLeqRow> rows;
    if (leqSeconds == 0 || bandShortLeqs.empty() || bandShortLeqs[0]->empty())
        return rows;
    const size_t count = bandShortLeqs[0]->size();
    // Every stretch before the last ends at its own last record; the seconds it owns are those
    // whose last sample lies in it. The last stretch ends at the item's end, as without gaps,
    // unless the item was closed before that end: then it owns the rest.
    const std::vector<uint64_t> blockEnds = blockEndsOf(stretches, pieceRecords);
    const size_t cutStretches = lastStretchCut ? stretches.size() : (stretches.empty() ? 0 : stretches.size() - 1);
    LeqRowBuilder builder(bandShortLeqs, overloadFlags, rows);
    size_t first = 0;
    uint64_t stretchEndSample = 0;
    for (size_t k = 0; k < cutStretches && first < count; ++k) {
        stretchEndSample += stretches[k].records * kSamplesPerRecord;
        size_t owned = 0;
        if (k + 1 == stretches.size())
            owned = count - first;
        while (first + owned < count && first + owned < blockEnds.size() && blockEnds[first + owned] <= stretchEndSample)
            ++owned;
        // The next stretch's first record, which stands for the 100 ms ending at its time.
        const FileTime nextStart =
            k + 1 < stretches.size()
                ? stretches[k + 1].lastRecord - (std::max<uint64_t>(stretches[k + 1].records, 1) - 1) * kTicksPerRecord
                : 0;
        appendGroupsBeforeGap(leqSeconds, stretches[k].lastRecord, stretchEndSample, nextStart, blockEnds, first,
                              owned, builder);
        first += owned;
    }
    appendGroupsBackFromEnd(leqSeconds, end, first, count - first, builder);
    builder.flushHeld();
    return rows;
}

std::vector<structBandSecond> bandSeconds(const std::vector<structAudioStretch>& stretches,
                                          const std::vector<uint64_t>& pieceRecords,
                                          const std::vector<const std::vector<Sonalib::Leq>*>& bandShortLeqs)
{
    std::vector<structBandSecond> seconds;
    const std::vector<uint64_t> blockEnds = blockEndsOf(stretches, pieceRecords);
    for (const auto* list : bandShortLeqs)
        if (list->size() != blockEnds.size())
            return seconds;
    seconds.reserve(blockEnds.size());
    size_t k = 0;
    uint64_t stretchEndSample = stretches.empty() ? 0 : stretches[0].records * kSamplesPerRecord;
    uint64_t blockStart = 0;
    for (size_t j = 0; j < blockEnds.size(); ++j) {
        while (blockEnds[j] > stretchEndSample && k + 1 < stretches.size())
            stretchEndSample += stretches[++k].records * kSamplesPerRecord;
        if (blockEnds[j] > stretchEndSample)
            return {};   // more audio than records: the blocks cannot be placed
        structBandSecond second;
        second.end = timeOfSample(stretches[k].lastRecord, stretchEndSample, blockEnds[j]);
        second.start = timeOfSample(stretches[k].lastRecord, stretchEndSample, blockStart);
        second.bands.reserve(bandShortLeqs.size());
        for (const auto* list : bandShortLeqs)
            second.bands.push_back((*list)[j]);
        seconds.push_back(std::move(second));
        blockStart = blockEnds[j];
    }
    return seconds;
}

std::vector<float> spanBandLevels(const std::deque<structBandSecond>& seconds, FileTime from, FileTime to)
{
    auto first = std::partition_point(seconds.begin(), seconds.end(),
                                      [from](const structBandSecond& s) { return s.end <= from; });
    if (first == seconds.end() || first->start > from || from >= to)
        return {};
    std::vector<Sonalib::Leq> sums(first->bands.size());
    FileTime reached = first->start;
    for (auto s = first; s != seconds.end() && reached < to; ++s) {
        if (s->start != reached || s->bands.size() != sums.size())
            return {};   // a hole in the audio, or blocks of another bank
        for (size_t b = 0; b < sums.size(); ++b)
            sums[b].AddSamples(s->bands[b]);
        reached = s->end;
    }
    if (reached < to)
        return {};
    std::vector<float> levels;
    levels.reserve(sums.size());
    for (const auto& sum : sums) {
        const double power = sum.GetLeq();
        levels.push_back(std::isnan(power) ? Sonalib::Dsp::kFloorDb : Sonalib::Dsp::powerToDb(power));
    }
    return levels;
}
