#include "results/leq_file.h"

#include <algorithm>
#include <mutex>

#include "results/text_format.h"
#include "sonalib/fweight.h"
#include "sonalib/octave_filter.h"
#include "sonalib/tweight.h"

namespace {

constexpr uint32_t kHeaderLines = 21;   // header block of twenty lines and the column header

struct structLeqSlot {
    FileHandle file = kInvalidHandle;
    std::string baseName;      // part 0's name; later parts insert "_<n>" before ".csv"
    std::string header;        // header block and column header, written again at every part
    uint32_t lineCount = 0;
    uint32_t partNumber = 0;   // counted up over the whole run, never reset by a session
};

std::mutex leqMutex;                    // guards everything below
structLeqSlot slots[2];                 // broadband, band
uint32_t leqBandCount = 1;
uint32_t lineLimit = kLeqLineLimit;

enum : unsigned { kBroadband = 0, kBand = 1 };

// Part 0 is the base name; part n > 0 inserts "_<n>" before ".csv".
bool openPart(structLeqSlot& slot, uint32_t part)
{
    std::string name = slot.baseName;
    if (part > 0) {
        name.resize(name.size() - 4);
        appendFormat(name, "_%u.csv", part);
    }
    slot.file = openResultFile(name);
    slot.lineCount = 0;
    return slot.file != kInvalidHandle;
}

bool writeSlotHeader(structLeqSlot& slot)
{
    if (slot.header.empty() || !writeWhole(slot.file, slot.header))
        return false;
    slot.lineCount = kHeaderLines;
    return true;
}

std::string slotName(const structOutputNaming& naming, const char* suffix, uint32_t leqInterval,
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

void resetLeqFiles(uint32_t filterBankBandCount)
{
    std::lock_guard<std::mutex> lock(leqMutex);
    leqBandCount = filterBankBandCount == 36 ? 36 : (filterBankBandCount != 0 ? 12 : 1);
    for (auto& slot : slots) {
        closeFile(slot.file);
        slot.baseName.clear();
        slot.header.clear();
        slot.lineCount = 0;
    }
}

int openLeqFiles(const structOutputNaming& naming, uint32_t leqInterval, uint32_t generalFrequencyWeighting,
                 uint32_t generalTimeWeighting, uint32_t bandFrequencyWeighting, uint32_t bandTimeWeighting)
{
    std::lock_guard<std::mutex> lock(leqMutex);
    structLeqSlot& broadband = slots[kBroadband];
    closeFile(broadband.file);
    broadband.baseName = slotName(naming, "", leqInterval, generalFrequencyWeighting, generalTimeWeighting);
    if (!openPart(broadband, 0))
        return 0;
    if (leqBandCount >= 2) {
        structLeqSlot& band = slots[kBand];
        closeFile(band.file);
        band.baseName = slotName(naming, leqBandCount == 12 ? "1OCT" : "3OCT", leqInterval, bandFrequencyWeighting,
                                 bandTimeWeighting);
        if (!openPart(band, 0))
            return 0;
    }
    return 1;
}

int writeLeqHeaders(const structHeaderInfo& header, const std::string& extraChannelName)
{
    std::lock_guard<std::mutex> lock(leqMutex);
    structLeqSlot& broadband = slots[kBroadband];
    std::string timeAveraging;
    appendFormat(timeAveraging, "%u ms", header.sessionTimeWeightingMs);
    broadband.header = leqHeaderBlock(header, Sonalib::FWeight::longName(header.frequencyWeighting), timeAveraging);
    broadband.header += "\"Date\",\"Time\",\"AP Leq\",\"Overload\"\r\n";
    bool ok = writeSlotHeader(broadband);

    if (leqBandCount >= 2) {
        structLeqSlot& band = slots[kBand];
        band.header = leqHeaderBlock(header, Sonalib::FWeight::longName(header.bandFrequencyWeighting),
                                     Sonalib::TWeight::longName(header.bandTimeWeighting));
        band.header += "\"Date\",\"Time\",";
        for (uint32_t i = 0; i < leqBandCount; ++i) {
            const char* bandName = leqBandCount == 36 ? Sonalib::OctaveFilter::getThirdName(i)
                                                      : Sonalib::OctaveFilter::getFullName(i);
            appendFormat(band.header, "\"%s\",", bandName);
        }
        if (!extraChannelName.empty())
            appendFormat(band.header, "\"%s\",", extraChannelName.c_str());
        band.header += "\"Overload\"\r\n";
        ok = writeSlotHeader(band) && ok;
    }
    return ok ? 1 : 0;
}

int writeLeqRow(const structLeqRow& row)
{
    if (row.levels.empty())
        return 0;
    std::string text;
    text.reserve(64 + 10 * row.levels.size());
    const structCalendarTime& t = row.time;
    appendFormat(text, "\"%02u/%02u/%u\",\"'%02u:%02u:%02u.%01u\",", t.day, t.month, t.year, t.hour, t.minute,
                 t.second, t.milliseconds);
    for (const float level : row.levels)
        appendFormat(text, "\"%.1f\",", static_cast<double>(level));
    appendFormat(text, "\"%u\",", row.overload);
    text += row.error == 1 ? "\"Errors Found in Interval\"\r\n" : "\r\n";

    std::lock_guard<std::mutex> lock(leqMutex);
    structLeqSlot& slot = slots[row.levels.size() == 1 ? kBroadband : kBand];
    if (slot.file == kInvalidHandle)
        return 0;
    const bool written = writeWhole(slot.file, text);
    if (++slot.lineCount >= lineLimit) {
        closeFile(slot.file);
        ++slot.partNumber;
        if (openPart(slot, slot.partNumber))
            writeSlotHeader(slot);
    }
    return written ? 1 : 0;
}

void closeBroadbandLeqFile()
{
    std::lock_guard<std::mutex> lock(leqMutex);
    closeFile(slots[kBroadband].file);
}

void closeBandLeqFile()
{
    std::lock_guard<std::mutex> lock(leqMutex);
    closeFile(slots[kBand].file);
}

void setLeqLineLimit(uint32_t lines)
{
    std::lock_guard<std::mutex> lock(leqMutex);
    lineLimit = std::max(lines, kHeaderLines + 1);
}

void restartLeqPartNumbers()
{
    std::lock_guard<std::mutex> lock(leqMutex);
    for (auto& slot : slots)
        slot.partNumber = 0;
}
