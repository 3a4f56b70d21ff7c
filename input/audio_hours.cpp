#include "input/audio_hours.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "input/timestamps.h"
#include "platform/files.h"

namespace {

// Times below are counted in tenths of a second, the level records' step.
constexpr uint64_t kTicksPerTenth = kTicksPerSecond / 10;
constexpr uint64_t kTenthsPerHour = 36000;
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// Record stamps a..b: the records after a up to and including b.
struct structStretch {
    uint64_t after = 0;
    uint64_t last = 0;
};

uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Whole seconds of audio in the file, read as the audio reader reads it: the samples run from
// the end of the header to the end of the file, whatever the data chunk's size says. False when
// the reader would refuse the file.
bool audioFileSeconds(const std::string& path, uint64_t& seconds)
{
    FileHandle file = kInvalidHandle;
    if (!openFile(path.c_str(), FileAccess::Read, file).isOk())
        return false;
    unsigned char header[72];
    size_t read = 0;
    uint64_t fileBytes = 0;
    const bool readable = readFile(file, header, sizeof header, read).isOk() && fileSize(file, fileBytes).isOk();
    static_cast<void>(closeFile(file));   // read only: nothing to lose
    const auto got = static_cast<int64_t>(read);
    const auto size = static_cast<int64_t>(fileBytes);
    if (!readable || got < 12 || std::memcmp(header, "RIFF", 4) != 0)
        return false;
    // The logger's LIST chunk always holds 20 bytes.
    const int64_t fmt = got >= 20 && std::memcmp(header + 12, "LIST", 4) == 0 ? 40 : 12;
    if (got < fmt + 32 || std::memcmp(header + fmt, "fmt ", 4) != 0)
        return false;
    const unsigned char* f = header + fmt;
    const uint16_t channels = le16(f + 10);
    const uint32_t sampleRateHz = le32(f + 12);
    const uint32_t bytesPerSecond = le32(f + 16);
    const uint16_t bitsPerSample = le16(f + 22);
    if (sampleRateHz != 48000 || bytesPerSecond == 0 || channels != 1 || bitsPerSample != 16)
        return false;
    const int64_t dataBytes = std::max<int64_t>(size - 32 - fmt, 0);
    seconds = static_cast<uint64_t>(dataBytes) / bytesPerSecond;
    return true;
}

std::string joinPath(const std::string& directory, const std::string& entry)
{
    if (directory.empty())
        return entry;
    return directory.back() == '/' ? directory + entry : directory + "/" + entry;
}

std::string fileNameOf(const std::string& entry)
{
    const size_t slash = entry.rfind('/');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// The records each audio file gives, in list order, with the start and overlap arithmetic of
// the audio reader: a continuation file starts where its recording's files so far end, and the
// part of a file that overlaps the file before it is skipped.
std::vector<structStretch> audioStretches(const structSession& session, bool triggered)
{
    std::vector<structStretch> stretches;
    // Audio starts are moved back by the session's pre-record whenever audio is read.
    const uint64_t preRecordTicks = uint64_t{session.preRecordSeconds} * kTicksPerSecond;
    uint64_t continuationSeconds = 0;
    FileTime previousEnd = 0;
    for (const std::string& entry : session.audioFiles) {
        uint64_t seconds = 0;
        FileTime named = 0;
        bool first = false;
        if (!audioFileSeconds(joinPath(session.directory, entry), seconds) ||
            !readAudioName(fileNameOf(entry), named, first))
            continue;
        const uint64_t offset = first ? 0 : continuationSeconds;
        const FileTime moved = named + offset * kTicksPerSecond;
        if (moved < preRecordTicks)
            continue;
        continuationSeconds = offset + seconds;
        const FileTime start = moved - preRecordTicks;
        const uint64_t skipSeconds =
            start < previousEnd ? std::min((previousEnd - start) / kTicksPerSecond, seconds) : 0;
        previousEnd = start + seconds * kTicksPerSecond;
        // A triggered file's records are those inside its time range; the stream of an
        // untriggered session gives the records after the skipped overlap.
        const uint64_t after = (start + (triggered ? 0 : skipSeconds) * kTicksPerSecond) / kTicksPerTenth;
        const uint64_t last = previousEnd / kTicksPerTenth;
        if (last > after)
            stretches.push_back(structStretch{after, last});
    }
    return stretches;
}

bool tenthsOf(const structCalendarTime& calendar, uint64_t& tenths)
{
    FileTime time = 0;
    if (!calendarToFileTime(calendar, time))
        return false;
    tenths = time / kTicksPerTenth;
    return true;
}

} // namespace

uint32_t clockHourKey(uint32_t year, uint32_t month, uint32_t day, uint32_t hour)
{
    return ((year * 100 + month) * 100 + day) * 100 + hour;
}

std::vector<uint32_t> hourlyFileHours(const structSession& session)
{
    const bool triggered = session.triggerOn != 0;
    std::vector<structStretch> stretches = audioStretches(session, triggered);

    if (triggered) {
        // The level records of a triggered session run from its start to its end.
        uint64_t sessionStart = 0;
        uint64_t sessionEnd = kNever;
        if (tenthsOf(session.startTime, sessionStart) && tenthsOf(session.endTime, sessionEnd) &&
            sessionEnd > sessionStart) {
            for (structStretch& s : stretches) {
                s.after = std::max(s.after, sessionStart);
                s.last = std::min(s.last, sessionEnd);
            }
        }
    }

    std::vector<uint32_t> hours;
    for (const structStretch& s : stretches) {
        const uint64_t last = s.last;
        if (last <= s.after)
            continue;
        for (uint64_t h = (s.after + 1) / kTenthsPerHour; h <= last / kTenthsPerHour; ++h) {
            structCalendarTime c;
            if (fileTimeToCalendar(h * kTenthsPerHour * kTicksPerTenth, c))
                hours.push_back(clockHourKey(c.year, c.month, c.day, c.hour));
        }
    }
    std::sort(hours.begin(), hours.end());
    hours.erase(std::unique(hours.begin(), hours.end()), hours.end());
    return hours;
}
