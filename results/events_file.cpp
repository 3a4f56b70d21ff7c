/*
 * Writes the event table and, when a filter bank is on, a table of band spectra per event, both
 * under the shared header block. open must come first because it records the band set that
 * writeHeaders uses for the spectra title and columns. writeEvent and writeSpectrum each append
 * one quoted row ending in CRLF, and failure merges the two files' failures.
 */
#include "results/events_file.h"

#include <cerrno>

#include "results/text_format.h"

namespace {

// Tenths as the option was given: "65", "65.5".
std::string tenthsText(uint32_t tenths)
{
    std::string text;
    // Whole values print without a decimal point, so 650 gives "65" and 655 gives "65.5". The
    // remainder is always below 10, so exactly one tenths digit is printed.
    if (tenths % 10 == 0)
        appendFormat(text, "%u", tenths / 10);
    else
        appendFormat(text, "%u.%u", tenths / 10, tenths % 10);
    return text;
}

} // namespace

std::string eventSettingsName(const structEventSettings& settings)
{
    // A relative threshold gets a leading '+'. For example, relative settings with tenths 75, 5
    // and 20 give "+7.5_0.5_2".
    return (settings.relative ? "+" : "") + tenthsText(static_cast<uint32_t>(settings.thresholdTenths)) + "_" +
           tenthsText(settings.minimumTenths) + "_" + tenthsText(settings.holdTenths);
}

std::string eventClipDirectory(const structOutputNaming& naming)
{
    std::string directory = naming.outputDirectory + safeSessionName(naming.sessionName);
    // In bin mode the clip folder sits inside the session sub-directory, and the safe session name
    // appears again in the folder name.
    if (naming.binMode)
        directory += "/" + safeSessionName(naming.sessionName);
    return directory + "_EVENTS/";
}

std::string formatTenthTime(FileTime time)
{
    structCalendarTime c;
    std::string text;
    // A time with no calendar form gives an empty string, which prints as an empty cell.
    if (fileTimeToCalendar(time, c))
        appendTenthTime(text, clockTimeOf(c));
    return text;
}

Status EventsFile::open(const structOutputNaming& naming, const structEventSettings& settings, BandSet bandSet)
{
    createSessionFolder(naming);
    const std::string prefix = resultNamePrefix(naming);
    const std::string settingsName = eventSettingsName(settings);
    const std::string bandTag = bandSetFileTag(bandSet);
    // Kept for writeHeaders, which titles and lays out the spectra columns by this set.
    bandSet_ = bandSet;
    const std::string tag = kEventsTag;
    // Without bin mode the tag follows the session name. In bin mode the name sits in the session
    // folder and starts with the tag, followed by the settings name.
    if (Status opened = events_.open(prefix + (naming.binMode ? tag + "_" + settingsName : "_" + tag) + kCsvExtension);
        !opened.isOk())
        return opened;
    // A spectra file that cannot be made is said by its writer and kept in failure().
    if (bandSet_ != BandSet::None)
        static_cast<void>(spectra_.open(prefix + (naming.binMode ? tag + bandTag + "_" + settingsName : "_" + tag + bandTag) +
                                        kCsvExtension));
    return Status::ok();
}

Status EventsFile::writeHeaders(const structHeaderInfo& header, const structEventSettings& settings,
                                TimeWeighting generalTimeWeighting)
{
    structHeaderLines lines;
    lines.titleLine = eventsTitle();
    lines.frequencyWeighting = longName(FrequencyWeighting::A);
    lines.timeAveraging = longName(generalTimeWeighting);
    // The settings hold tenths, so dividing by 10.0 gives dB and seconds; for example, 655 becomes
    // 65.5.
    lines.startTrigger = formatStartTrigger(settings.relative, settings.thresholdTenths / 10.0, settings.minimumTenths / 10.0);
    // Cleared because the default is kNotApplicable, and the formatted text is appended rather
    // than assigned.
    lines.stopTrigger.clear();
    appendFormat(lines.stopTrigger, "SPL-A at or below it for %.1f s", settings.holdTenths / 10.0);
    std::string columns;
    for (size_t i = 0; i < kEventColumnCount; ++i)
        appendFormat(columns, i + 1 < kEventColumnCount ? "\"%s\"," : "\"%s\"\r\n", kEventColumns[i]);
    // The events header's status is kept, and the spectra header's status is merged into it with
    // update, in the same way failure() combines them.
    Status written = events_.writeHeader(formatHeaderBlock(header, lines) + columns, kHeaderBlockLines + 1);
    if (spectra_.isOpen()) {
        // The same lines are reused with the filter bank's title and weightings. The first column
        // is the event number, followed by one column per band.
        lines.titleLine = eventSpectraTitle(bandSet_ == BandSet::ThirdOctave);
        lines.frequencyWeighting = longName(header.bandFrequencyWeighting);
        lines.timeAveraging = longName(header.bandTimeWeighting);
        std::string text = formatHeaderBlock(header, lines);
        appendFormat(text, "\"%s\",", kColumnEvent);
        const uint32_t bands = bandCount(bandSet_);
        for (uint32_t i = 0; i < bands; ++i)
            appendFormat(text, i + 1 < bands ? "\"%s\"," : "\"%s\"\r\n", bandName(bandSet_, i));
        written.update(spectra_.writeHeader(std::move(text), kHeaderBlockLines + 1));
    }
    return written;
}

Status EventsFile::writeEvent(const structNoiseEvent& e, const std::string& clip)
{
    structCalendarTime date;
    if (!fileTimeToCalendar(e.start, date))
        return Status::ioError("Unable to write " + events_.name(), EINVAL);
    std::string flags;
    // The set flags are joined by spaces in the order cut, error, overload; for example, cut and
    // overload give "cut overload".
    for (const auto& [on, name] : {std::pair{e.cut, "cut"}, std::pair{e.error, "error"}, std::pair{e.overload, "overload"}})
        if (on)
            flags += (flags.empty() ? "" : " ") + std::string(name);
    std::string row;
    std::string day;
    appendRowDate(day, clockTimeOf(date));
    // There are fifteen quoted fields, each with a trailing comma, so the line ends ",\r\n". The
    // threshold is widened to double for %.1f.
    appendFormat(row, "\"%u\",\"%s\",\"%s\",\"%s\",\"%.1f\",\"%.1f\",\"%.1f\",\"%.1f\",\"%s\",\"%.1f\",\"%.1f\",\"%.1f\","
                      "\"%.1f\",\"%s\",\"%s\",\r\n",
                 e.number, day.c_str(), formatTenthTime(e.start).c_str(),
                 formatTenthTime(e.end).c_str(), e.durationSeconds, e.laeq, e.lae, e.lamax,
                 formatTenthTime(e.lmaxTime).c_str(), e.lcmax, e.duration10Seconds, e.lae10,
                 static_cast<double>(e.threshold), flags.c_str(), clip.c_str());
    return events_.writeRow(row);
}

Status EventsFile::writeSpectrum(uint32_t eventNumber, const std::vector<float>& levels)
{
    std::string row;
    appendFormat(row, "\"%u\",", eventNumber);
    // One quoted level is written per entry, in the given order, each followed by a comma, so the
    // row also ends in a comma before CRLF.
    for (const float level : levels)
        appendFormat(row, "\"%.1f\",", static_cast<double>(level));
    row += "\r\n";
    return spectra_.writeRow(row);
}

void EventsFile::close()
{
    // A failed close is said by the file and kept in failure().
    static_cast<void>(events_.close());
    static_cast<void>(spectra_.close());
}

Status EventsFile::failure() const
{
    Status first = events_.failure();
    first.update(spectra_.failure());
    return first;
}
