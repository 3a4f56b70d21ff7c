/*
 * Creates the rating file, writes its header, and formats and writes one row per interval. open
 * builds the name the same way the Leq files do. writeHeader puts the fixed column list under the
 * shared header block. writeRow reports success without writing when the file never opened.
 */
#include "results/rating_file.h"

#include "results/text_format.h"

Status RatingFile::open(const structOutputNaming& naming, uint32_t statisticsInterval)
{
    createSessionFolder(naming);
    std::string name = resultNamePrefix(naming);
    if (naming.binMode)
        appendFormat(name, "%s_%u%s", kRatingTag, printedInterval(statisticsInterval), kCsvExtension);
    else
        appendFormat(name, "_%s%s", kRatingTag, kCsvExtension);
    return file_.open(name);
}

bool RatingFile::writeHeader(const structHeaderInfo& header)
{
    structHeaderLines lines;
    lines.titleLine = std::string(kLoggerTitle) + kRatingTitleEnd;
    // LAeq, the tonal audibility and the impulses are A-weighted; the impulses' LpAF is F.
    lines.frequencyWeighting = longName(FrequencyWeighting::A);
    lines.timeAveraging = longName(TimeWeighting::F);
    std::string text = formatHeaderBlock(header, lines);
    for (size_t i = 0; i < kRatingColumnCount; ++i)
        appendFormat(text, "%s\"%s\"", i == 0 ? "" : ",", kRatingColumns[i]);
    text += "\r\n";
    // The line count is kept for part files, but continueInParts is never called here, so this
    // file stays whole however long it grows.
    return file_.writeHeader(text, kHeaderBlockLines + 1).isOk();
}

bool RatingFile::writeRow(const structRatingRow& row)
{
    // A file that is not open is not an error here, so callers may pass every row without
    // checking.
    if (!file_.isOpen())
        return true;
    return file_.writeRow(formatRatingRow(row)).isOk();
}

std::string formatRatingRow(const structRatingRow& row)
{
    std::string out;
    out.reserve(192);
    out += '"';
    appendRowDate(out, row.time);
    out += "\",\"";
    // Rating rows carry the time without seconds.
    appendRowTime(out, row.time, false);
    appendFormat(out, "\",\"%.1f\",\"", row.laeqDb);
    for (size_t i = 0; i < row.tonalBands.size(); ++i)
        appendFormat(out, "%s%s", i == 0 ? "" : " ", row.tonalBands[i].c_str());
    out += "\",";
    // With no tone, the four tone fields are empty and Kt reads "0.0", so the adjustment column
    // always holds a number.
    if (row.tone)
        appendFormat(out, "\"%.1f\",\"%.1f\",\"%.1f\",\"%.1f\",\"%.1f\",", row.tone->frequencyHz, row.tone->toneDb,
                     row.tone->maskingDb, row.tone->audibilityDb, row.tone->adjustmentDb);
    else
        out += "\"\",\"\",\"\",\"\",\"0.0\",";
    structCalendarTime start;
    // The impulse fields are filled only when there is an onset and its start converts to calendar
    // time; otherwise they take the same empty-with-"0.0" pattern for KI.
    if (row.onset && fileTimeToCalendar(row.onset->start, start)) {
        structClockTime t = clockTimeOf(start);
        out += "\"'";
        appendTenthTime(out, t);
        appendFormat(out, "\",\"%.1f\",\"%.1f\",\"%.1f\",\"%.1f\",", row.onset->onsetRateDbPerSecond,
                     row.onset->levelDifferenceDb, row.onset->prominence, row.onset->adjustmentDb);
    } else {
        out += "\"\",\"\",\"\",\"\",\"0.0\",";
    }
    // Date, time, LAeq, bands, five tone fields, five impulse fields, rating and audio seconds
    // make the 16 fields of kRatingColumns.
    appendFormat(out, "\"%.1f\",\"%.1f\"\r\n", row.ratingDb, row.audioSeconds);
    return out;
}
