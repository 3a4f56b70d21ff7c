#include "input/timestamps.h"

#include <algorithm>

#include "input/information_file.h"
#include "input/level_file.h"
#include "platform/console.h"

namespace {

uint32_t gPreRecordSeconds = 0;
uint64_t gContinuationSeconds = 0;   // length of the audio files of the current recording so far
FileTime gAudioStart = 0;
FileTime gAudioEnd = 0;
FileTime gPreviousEnd = 0;
bool gInRange = false;

struct structRecordClock {
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t tenth = 0;
};
structRecordClock gClock;
bool gClockArmed = true;
bool gGap = false;

bool endsWithWavNoCase(const char* p, const char* end)
{
    static const char kWav[] = ".wav";
    if (end - p < 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kWav[i])
            return false;
    }
    return true;
}

std::string fileNameOf(const std::string& entry)
{
    const size_t slash = entry.rfind('/');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

} // namespace

bool readAudioName(const std::string& name, FileTime& start, bool& firstOfRecording)
{
    const char* p = name.data();
    const char* end = p + name.size();
    const structUnsignedRead date = parseUnsigned(p, end);
    if (date.errorMark || date.stop == end)
        return false;
    const structUnsignedRead time = parseUnsigned(date.stop + 1, end);
    if (time.errorMark)
        return false;
    structCalendarTime calendar;
    calendar.year = static_cast<uint16_t>(date.value / 10000);
    calendar.month = static_cast<uint16_t>(date.value % 10000 / 100);
    calendar.day = static_cast<uint16_t>(date.value % 100);
    // Six digits hour first; a number below 60 (00:00:00 to 00:00:59) splits the same way.
    calendar.hour = static_cast<uint16_t>(std::min<uint32_t>(time.value / 10000, 0xFFFF));
    calendar.minute = static_cast<uint16_t>(time.value % 10000 / 100);
    calendar.second = static_cast<uint16_t>(time.value % 100);
    if (!date.anyDigit || !time.anyDigit || !calendarToFileTime(calendar, start))
        return false;
    firstOfRecording = endsWithWavNoCase(time.stop, end);
    return true;
}

namespace {

void printCalendar(FileTime time, const char* tail)
{
    structCalendarTime c;
    fileTimeToCalendar(time, c);
    consolePrint("%04u-%02u-%02u %02u:%02u:%02u.%02u%s", c.year, c.month, c.day, c.hour, c.minute, c.second,
                 c.milliseconds, tail);
}

} // namespace

void setPreRecordLength(uint32_t seconds)
{
    gPreRecordSeconds = seconds;
    gInRange = false;
}

void resetAudioTimes()
{
    gContinuationSeconds = 0;
    gAudioStart = 0;
    gAudioEnd = 0;
    gPreviousEnd = 0;
    gInRange = false;
}

void resetTimestamps()
{
    resetAudioTimes();
    gClock = structRecordClock();
    gClockArmed = true;
    gGap = false;
}

int audioFileStartTime(const std::string& entry, uint64_t lengthSeconds, FileTime& start)
{
    FileTime named = 0;
    bool first = false;
    if (!readAudioName(fileNameOf(entry), named, first))
        return 0;
    const uint64_t offset = first ? 0 : gContinuationSeconds;
    const uint64_t preRecordTicks = uint64_t{gPreRecordSeconds} * kTicksPerSecond;
    const FileTime moved = named + offset * kTicksPerSecond;
    if (moved < preRecordTicks)
        return 0;
    gContinuationSeconds = offset + lengthSeconds;
    start = moved - preRecordTicks;
    return 1;
}

int announceAudioFile(const std::string& entry, uint64_t lengthSeconds, uint64_t& skipSeconds)
{
    FileTime start = 0;
    if (audioFileStartTime(entry, lengthSeconds, start) == 0)
        return 0;
    gAudioStart = start;
    consolePrint("%s - ", fileNameOf(entry).c_str());
    printCalendar(start, " -> ");
    skipSeconds = start < gPreviousEnd ? (gPreviousEnd - start) / kTicksPerSecond : 0;
    gAudioEnd = gPreviousEnd = start + lengthSeconds * kTicksPerSecond;
    printCalendar(gAudioEnd, "\r\n");
    gInRange = false;
    return 1;
}

bool recordFileTime(uint16_t minute, uint16_t second, uint16_t tenth, FileTime& time)
{
    const structLevelFileHeader& header = currentLevelFileHeader();
    structCalendarTime c;
    c.year = header.year;
    c.month = header.month;
    c.day = header.day;
    c.hour = header.hour;
    c.minute = minute;
    c.second = second;
    c.milliseconds = static_cast<uint16_t>(tenth * 100U);
    return calendarToFileTime(c, time);
}

int isRecordInAudioRange(uint16_t minute, uint16_t second, uint16_t tenth)
{
    FileTime t = 0;
    if (!recordFileTime(minute, second, tenth, t)) {
        gInRange = false;
        return 0;
    }
    if (!gInRange && t <= gAudioStart)
        return 0;
    gInRange = t <= gAudioEnd;
    return gInRange ? 1 : 0;
}

void checkRecordContinuity(uint16_t minute, uint16_t second, uint16_t tenth)
{
    if (gClockArmed) {
        gClock = {minute, second, tenth};
        gGap = false;
        gClockArmed = false;
    }
    if (gClock.minute != minute || gClock.second != second || gClock.tenth != tenth) {
        gGap = true;
        gClock = {minute, second, tenth};   // the clock follows the record, also on a second gap
    }
    gClock.tenth = static_cast<uint16_t>((gClock.tenth + 1) % 10);
    if (gClock.tenth == 0) {
        gClock.second = static_cast<uint16_t>((gClock.second + 1) % 60);
        if (gClock.second == 0)
            gClock.minute = static_cast<uint16_t>((gClock.minute + 1) % 60);
    }
}

bool takeRecordGap()
{
    const bool gap = gGap;
    gGap = false;
    return gap;
}

FileTime currentAudioStart()
{
    return gAudioStart;
}

FileTime currentAudioEnd()
{
    return gAudioEnd;
}
