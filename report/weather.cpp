// Weather readings: read from the weather file, and the statistics intervals they leave out.
#include "report/weather.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A cell of the weather file: empty (not measured, NaN) or a number of at least 0.
bool parseReading(const std::string& text, double& value)
{
    // An empty cell is accepted as an unmeasured NaN reading; since any comparison with NaN is
    // false, such a reading never exceeds the wind limit or counts as rain later on.
    if (text.empty()) {
        value = std::nan("");
        return true;
    }
    char* end = nullptr;
    // strtod must consume the whole cell, so "3.5x" is rejected, as are negative, infinite and NaN
    // values written out as text.
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value) && value >= 0.0;
}

std::string oneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Why a reading leaves its intervals out: "wind 6.2 m/s", "rain 0.4 mm", both, or nothing.
std::string readingReason(const structWeatherReading& r, double windLimitMs)
{
    std::string reason;
    // Only wind strictly above the limit counts: with a 5.0 m/s limit, a reading of exactly 5.0
    // gives no reason.
    if (r.windMs > windLimitMs)
        reason = "wind " + oneDecimal(r.windMs) + " m/s";
    if (r.rainMm > 0.0)
        reason += (reason.empty() ? "" : ", ") + std::string("rain ") + oneDecimal(r.rainMm) + " mm";
    return reason;
}

} // namespace

std::vector<structWeatherReading> parseWeatherText(const std::string& fileName, const std::string& text,
                                                   std::vector<std::string>& problems)
{
    std::vector<structWeatherReading> out;
    // Counting from here means only the problems of this file, including those readHandWrittenCsv
    // adds, decide whether its readings are dropped.
    const size_t before = problems.size();
    auto bad = [&](size_t line, const std::string& what) {
        problems.push_back(fileName + " line " + std::to_string(line) + ": " + what);
    };
    for (const structCsvLine& line : readHandWrittenCsv(fileName, text, "Time,Wind m/s,Rain mm", problems)) {
        const std::vector<std::string>& f = line.fields;
        if (!line.complete || f.size() != 3) {
            bad(line.line, "is not a CSV line of three fields (Time,Wind m/s,Rain mm)");
            continue;
        }
        structWeatherReading r;
        r.line = line.line;
        // Readings to the minute or to the second.
        if (!parseIsoClock(f[0].size() == 16 ? f[0] + ":00" : f[0], r.start)) {
            bad(line.line, "the time \"" + f[0] + "\" is not a time YYYY-MM-DD hh:mm[:ss]");
            continue;
        }
        if (!parseReading(f[1], r.windMs)) {
            bad(line.line, "the wind \"" + f[1] + "\" is not a speed of 0 m/s or more");
            continue;
        }
        if (!parseReading(f[2], r.rainMm)) {
            bad(line.line, "the rain \"" + f[2] + "\" is not an amount of 0 mm or more");
            continue;
        }
        // Times must strictly increase, so a repeated time is rejected as well as an earlier one.
        if (!out.empty() && r.start <= out.back().start) {
            bad(line.line, "the time " + f[0] + " does not follow the reading before it (line " +
                               std::to_string(out.back().line) + "): readings must be in time order");
            continue;
        }
        out.push_back(r);
    }
    if (problems.size() == before && out.size() < 2)
        problems.push_back(fileName + ": one reading alone does not say how long it holds; at least two are needed");
    // Any problem discards every reading: the file is used whole or not at all.
    if (problems.size() != before) {
        out.clear();
        return out;
    }
    // Each reading holds until the next; the last for the median time between readings.
    std::vector<double> steps;
    // At this point there are at least two readings, so steps is never empty and the median below
    // is defined.
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        out[i].end = out[i + 1].start;
        steps.push_back(out[i].end - out[i].start);
    }
    // For readings at 0, 600, 1200 and 2400 the steps are 600, 600 and 1200; the element at index
    // 1 is 600, so the last reading ends at 3000. With an even count this takes the upper of the
    // two middle steps.
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    out.back().end = out.back().start + steps[steps.size() / 2];
    return out;
}

std::vector<structExclusion> weatherExclusions(const std::vector<structWeatherReading>& readings, double windLimitMs,
                                               const std::string& fileName, const std::string& session,
                                               const std::vector<ClockSeconds>& intervalEnds, int intervalSeconds)
{
    std::vector<structExclusion> out;
    size_t firstLine = 0;   // the first line of the stretch in out.back()
    size_t lastLine = 0;
    auto source = [&]() {
        return fileName + (firstLine == lastLine ? " line " + std::to_string(firstLine)
                                                 : " lines " + std::to_string(firstLine) + "-" + std::to_string(lastLine));
    };
    double windMs = 0.0, rainMm = 0.0;   // the highest of the stretch
    size_t count = 0;
    // This relies on the readings being in time order, as parseWeatherText returns them, so that
    // each stretch can only grow at out.back().
    for (const structWeatherReading& r : readings) {
        const std::string reason = readingReason(r, windLimitMs);
        if (reason.empty())
            continue;
        double start = r.start, end = r.end;
        if (!intervalEnds.empty()) {
            // The intervals [end - length, end) that overlap [r.start, r.end).
            auto first = std::upper_bound(intervalEnds.begin(), intervalEnds.end(), r.start,
                                          [](double t, ClockSeconds e) { return t < static_cast<double>(e); });
            if (first == intervalEnds.end() || static_cast<double>(*first - intervalSeconds) >= r.end)
                continue;
            auto last = first;
            // Continuing that example, the next interval starts at 1800, which is not before 1300,
            // so the span becomes [900, 1800).
            while (last + 1 != intervalEnds.end() && static_cast<double>(*(last + 1) - intervalSeconds) < r.end)
                ++last;
            start = static_cast<double>(*first - intervalSeconds);
            end = static_cast<double>(*last);
        }
        // Readings whose intervals meet or overlap are one stretch, listed once.
        if (!out.empty() && start <= out.back().end) {
            out.back().end = std::max(out.back().end, end);
            lastLine = r.line;
            // A reading adds to the maxima only with the values that are over their thresholds, so
            // a merged stretch can name rain alone even when its wind was measured.
            windMs = r.windMs > windLimitMs ? std::max(windMs, r.windMs) : windMs;
            rainMm = r.rainMm > 0.0 ? std::max(rainMm, r.rainMm) : rainMm;
            ++count;
            std::string text;
            if (windMs > 0.0)
                text = "wind up to " + oneDecimal(windMs) + " m/s";
            if (rainMm > 0.0)
                text += (text.empty() ? "" : ", ") + std::string("rain up to ") + oneDecimal(rainMm) + " mm";
            out.back().reason = text + " (" + std::to_string(count) + " readings)";
            out.back().source = source();
            continue;
        }
        structExclusion x;
        x.session = session;
        x.start = start;
        x.end = end;
        x.reason = reason;
        x.line = r.line;
        firstLine = lastLine = r.line;
        // These start the running maxima of the new stretch; zero means that cause is absent and
        // is left out of the merged text.
        windMs = r.windMs > windLimitMs ? r.windMs : 0.0;
        rainMm = r.rainMm > 0.0 ? r.rainMm : 0.0;
        count = 1;
        x.source = source();
        out.push_back(x);
    }
    return out;
}
