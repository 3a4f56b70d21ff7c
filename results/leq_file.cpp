/*
 * Names, opens and writes the session's broadband and band Leq files. The constructor makes both
 * ResultFiles continue in parts, counted on the run-wide numbers passed in. open creates the
 * files, writeHeaders gives each its header block and column header, and writeRow sends each row
 * to one file chosen by its number of levels. Every method that touches a file holds mutex_, so
 * rows from several threads never interleave within a file.
 */
#include "results/leq_file.h"

#include <algorithm>

#include "results/text_format.h"

namespace {

// 20 header block lines plus the column header make 21, which is why the constructor's minimum of
// 22 leaves room for one row per part.
constexpr uint32_t kHeaderLines = kHeaderBlockLines + 1;   // header block and the column header

std::string leqFileName(const structOutputNaming& naming, const char* suffix, uint32_t leqInterval,
                        FrequencyWeighting frequencyWeighting, TimeWeighting timeWeighting)
{
    createSessionFolder(naming);
    std::string name = resultNamePrefix(naming);
    // In bin mode the prefix is followed directly by "LEQ<suffix>_<fw>_<interval>_<tw>.csv";
    // otherwise "_LEQ<suffix>.csv" follows it.
    if (naming.binMode)
        appendFormat(name, "%s%s_%s_%u_%s%s", kLeqTag, suffix, shortName(frequencyWeighting),
                     printedInterval(leqInterval), shortName(timeWeighting), kCsvExtension);
    else
        appendFormat(name, "_%s%s%s", kLeqTag, suffix, kCsvExtension);
    return name;
}

std::string leqHeaderBlock(const structHeaderInfo& header, const std::string& frequencyWeighting,
                           const std::string& timeAveraging)
{
    structHeaderLines lines;
    lines.titleLine = kLoggerTitle;
    lines.frequencyWeighting = frequencyWeighting;
    lines.timeAveraging = timeAveraging;
    lines.shortTermLeqLength = formatUnitValue(printedInterval(header.leqInterval), kSecondsUnit);
    return formatHeaderBlock(header, lines);
}

} // namespace

LeqFiles::LeqFiles(BandSet filterBankBands, structLeqPartNumbers& parts, uint32_t lineLimit) : bandSet_(filterBankBands)
{
    // With a smaller limit a part would be full before any row fitted under its repeated header,
    // so the limit is raised to 22.
    lineLimit = std::max(lineLimit, kHeaderLines + 1);
    // The ResultFiles keep a pointer to these counters, so parts must outlive this object.
    broadband_.continueInParts(lineLimit, parts.broadband);
    band_.continueInParts(lineLimit, parts.band);
}

Status LeqFiles::open(const structOutputNaming& naming, uint32_t leqIntervalSeconds,
                      FrequencyWeighting generalFrequencyWeighting, TimeWeighting generalTimeWeighting,
                      FrequencyWeighting bandFrequencyWeighting, TimeWeighting bandTimeWeighting)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Status opened =
        broadband_.open(leqFileName(naming, "", leqIntervalSeconds, generalFrequencyWeighting, generalTimeWeighting));
    // The band file is opened only after the broadband file opened; a broadband failure leaves the
    // band file closed.
    if (opened.isOk() && bandSet_ != BandSet::None)
        opened = band_.open(leqFileName(naming, bandSetFileTag(bandSet_), leqIntervalSeconds, bandFrequencyWeighting,
                                        bandTimeWeighting));
    return opened;
}

bool LeqFiles::writeHeaders(const structHeaderInfo& header, const std::string& extraChannelName)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string timeAveraging = formatUnitValue(header.sessionTimeWeightingMs, kMillisecondsUnit);
    std::string text = leqHeaderBlock(header, longName(header.frequencyWeighting), timeAveraging);
    appendFormat(text, "\"%s\",\"%s\",\"%s\",\"%s\"\r\n", kColumnDate, kColumnTime, kColumnApLeq, kColumnOverload);
    // The broadband header uses the session's frequency weighting and its time weighting in
    // milliseconds; the band header below uses the band settings.
    bool ok = broadband_.writeHeader(std::move(text), kHeaderLines).isOk();

    if (bandSet_ != BandSet::None) {
        text = leqHeaderBlock(header, longName(header.bandFrequencyWeighting),
                              longName(header.bandTimeWeighting));
        appendFormat(text, "\"%s\",\"%s\",", kColumnDate, kColumnTime);
        for (uint32_t i = 0; i < bandCount(bandSet_); ++i)
            appendFormat(text, "\"%s\",", bandName(bandSet_, i));
        if (!extraChannelName.empty())
            appendFormat(text, "\"%s\",", extraChannelName.c_str());
        appendFormat(text, "\"%s\"\r\n", kColumnOverload);
        // The band header is written before ok is tested, so a broadband failure does not stop it.
        ok = band_.writeHeader(std::move(text), kHeaderLines).isOk() && ok;
    }
    return ok;
}

bool LeqFiles::writeRow(const structLeqRow& row)
{
    // A row with no levels goes to neither file and counts as not written.
    if (row.levels.empty())
        return false;
    std::string text;
    text.reserve(64 + 10 * row.levels.size());
    text += '"';
    appendRowDate(text, row.time);
    // The time field opens with a single quote, the Leq form that parseRowTime strips when
    // reading.
    text += "\",\"'";
    appendTenthTime(text, row.time);
    text += "\",";
    for (const float level : row.levels)
        appendFormat(text, "\"%.1f\",", static_cast<double>(level));
    appendFormat(text, "\"%u\",", row.overload);
    // Only error == 1 adds the marker field; otherwise the row ends after the overload field's
    // comma.
    text += row.error == 1 ? std::string("\"") + kErrorMarker + "\"\r\n" : std::string("\r\n");

    // The text is built outside the lock; only the write is serialised.
    std::lock_guard<std::mutex> lock(mutex_);
    // Any row with more than one level goes to band_, even with no band set; band_ is then not
    // open and the write fails.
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
    // The broadband failure is combined first, then the band file's.
    Status first = broadband_.failure();
    first.update(band_.failure());
    return first;
}
