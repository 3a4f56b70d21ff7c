#include "results/leq_file.h"

#include <algorithm>

#include "results/text_format.h"
#include "sonalib/fweight.h"
#include "sonalib/octave_filter.h"
#include "sonalib/tweight.h"

namespace {

constexpr uint32_t kHeaderLines = kHeaderBlockLines + 1;   // header block and the column header

std::string leqFileName(const structOutputNaming& naming, const char* suffix, uint32_t leqInterval,
                        uint32_t frequencyWeighting, uint32_t timeWeighting)
{
    std::string name = resultNamePrefix(naming);
    if (naming.binMode)
        appendFormat(name, "LEQ%s_%s_%u_%s.csv", suffix, Sonalib::FWeight::shortName(frequencyWeighting),
                     printedInterval(leqInterval), Sonalib::TWeight::shortName(timeWeighting));
    else
        appendFormat(name, "_LEQ%s.csv", suffix);
    return name;
}

std::string leqHeaderBlock(const structHeaderInfo& header, const std::string& frequencyWeighting,
                           const std::string& timeAveraging)
{
    structHeaderLines lines;
    lines.titleLine = kLoggerTitle;
    lines.frequencyWeighting = frequencyWeighting;
    lines.timeAveraging = timeAveraging;
    appendFormat(lines.shortTermLeqLength, "%u sec", printedInterval(header.leqInterval));
    return formatHeaderBlock(header, lines);
}

} // namespace

LeqFiles::LeqFiles(uint32_t filterBankBandCount, structLeqPartNumbers& parts, uint32_t lineLimit)
    : bandCount_(filterBankBandCount == 36 ? 36 : (filterBankBandCount != 0 ? 12 : 1))
{
    lineLimit = std::max(lineLimit, kHeaderLines + 1);
    broadband_.continueInParts(lineLimit, parts.broadband);
    band_.continueInParts(lineLimit, parts.band);
}

bool LeqFiles::open(const structOutputNaming& naming, uint32_t leqIntervalSeconds, uint32_t generalFrequencyWeighting,
                    uint32_t generalTimeWeighting, uint32_t bandFrequencyWeighting, uint32_t bandTimeWeighting)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!broadband_.open(
            leqFileName(naming, "", leqIntervalSeconds, generalFrequencyWeighting, generalTimeWeighting)).isOk())
        return false;
    if (bandCount_ >= 2)
        return band_.open(leqFileName(naming, bandCount_ == 12 ? "1OCT" : "3OCT", leqIntervalSeconds,
                                      bandFrequencyWeighting, bandTimeWeighting)).isOk();
    return true;
}

bool LeqFiles::writeHeaders(const structHeaderInfo& header, const std::string& extraChannelName)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string timeAveraging;
    appendFormat(timeAveraging, "%u ms", header.sessionTimeWeightingMs);
    std::string text = leqHeaderBlock(header, Sonalib::FWeight::longName(header.frequencyWeighting), timeAveraging);
    text += "\"Date\",\"Time\",\"AP Leq\",\"Overload\"\r\n";
    bool ok = broadband_.writeHeader(std::move(text), kHeaderLines).isOk();

    if (bandCount_ >= 2) {
        text = leqHeaderBlock(header, Sonalib::FWeight::longName(header.bandFrequencyWeighting),
                              Sonalib::TWeight::longName(header.bandTimeWeighting));
        text += "\"Date\",\"Time\",";
        for (uint32_t i = 0; i < bandCount_; ++i) {
            const char* bandName = bandCount_ == 36 ? Sonalib::OctaveFilter::getThirdName(i)
                                                    : Sonalib::OctaveFilter::getFullName(i);
            appendFormat(text, "\"%s\",", bandName);
        }
        if (!extraChannelName.empty())
            appendFormat(text, "\"%s\",", extraChannelName.c_str());
        text += "\"Overload\"\r\n";
        ok = band_.writeHeader(std::move(text), kHeaderLines).isOk() && ok;
    }
    return ok;
}

bool LeqFiles::writeRow(const structLeqRow& row)
{
    if (row.levels.empty())
        return false;
    std::string text;
    text.reserve(64 + 10 * row.levels.size());
    const structCalendarTime& t = row.time;
    appendFormat(text, "\"%02u/%02u/%u\",\"'%02u:%02u:%02u.%01u\",", t.day, t.month, t.year, t.hour, t.minute,
                 t.second, t.milliseconds);
    for (const float level : row.levels)
        appendFormat(text, "\"%.1f\",", static_cast<double>(level));
    appendFormat(text, "\"%u\",", row.overload);
    text += row.error == 1 ? "\"Errors Found in Interval\"\r\n" : "\r\n";

    std::lock_guard<std::mutex> lock(mutex_);
    return (row.levels.size() == 1 ? broadband_ : band_).writeRow(text).isOk();
}

void LeqFiles::closeBroadband()
{
    std::lock_guard<std::mutex> lock(mutex_);
    static_cast<void>(broadband_.close());
}

void LeqFiles::closeBand()
{
    std::lock_guard<std::mutex> lock(mutex_);
    static_cast<void>(band_.close());
}

Status LeqFiles::failure() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    Status first = broadband_.failure();
    first.update(band_.failure());
    return first;
}
