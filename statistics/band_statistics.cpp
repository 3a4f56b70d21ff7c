#include "statistics/band_statistics.h"

#include <cmath>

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
    r.day = end.day;
    r.month = end.month;
    r.year = end.year;
    r.hour = end.hour;
    r.minute = end.minute;
    r.second = end.second;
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

std::vector<structLeqRow> bandLeqRows(unsigned leqSeconds, FileTime end,
                                      const std::vector<const std::vector<Sonalib::Leq>*>& bandShortLeqs,
                                      const std::vector<int32_t>& overloadFlags)
{
    std::vector<structLeqRow> rows;
    if (leqSeconds == 0 || bandShortLeqs.empty() || bandShortLeqs[0]->empty())
        return rows;
    const size_t count = bandShortLeqs[0]->size();
    const size_t firstGroup = count % leqSeconds != 0 ? count % leqSeconds : leqSeconds;
    // The groups end exactly at the item's end: the first starts count seconds before it.
    FileTime t = end - static_cast<FileTime>(count) * kTicksPerSecond;
    size_t start = 0;
    size_t group = firstGroup;
    while (start < count) {
        structLeqRow row;
        int32_t overloaded = 0;
        for (size_t k = start; k < start + group && k < overloadFlags.size(); ++k)
            overloaded += overloadFlags[k];
        row.overload = static_cast<uint32_t>(overloaded);
        for (const auto* list : bandShortLeqs) {
            Sonalib::Leq sum;
            for (size_t k = start; k < start + group && k < list->size(); ++k)
                sum.AddSamples((*list)[k]);
            const double power = sum.GetLeq();
            row.levels.push_back(std::isnan(power) ? Sonalib::Dsp::kFloorDb : Sonalib::Dsp::powerToDb(power));
        }
        t += static_cast<FileTime>(group) * kTicksPerSecond;
        if (fileTimeToCalendar(t, row.time)) {
            row.time.milliseconds = 0;
            rows.push_back(std::move(row));
        } else {
            consolePrint("date error");
        }
        start += group;
        group = leqSeconds;
    }
    return rows;
}
