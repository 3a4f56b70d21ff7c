/*
 * Turns audio file names and level record stamps into file times and keeps the per-session state
 * that links them. AudioTimes places each continuation file after the earlier files of its
 * recording. It then tests records, in order, against the file made current by announceAudioFile.
 * RecordClock predicts each next record's stamp in 100 ms steps.
 */
#include "input/timestamps.h"

#include <algorithm>

#include "input/information_file.h"
#include "input/level_file.h"
#include "platform/console.h"

namespace {

// Only the four characters at p are compared, ignoring letter case; whatever follows them is not
// looked at.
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
    // A time number 143000 splits into hour 14, minute 30, second 0.
    calendar.minute = static_cast<uint16_t>(time.value % 10000 / 100);
    calendar.second = static_cast<uint16_t>(time.value % 100);
    // A name with no digits in either number fails here, as does one naming no real calendar time,
    // such as minute 60.
    if (!date.anyDigit || !time.anyDigit || !calendarToFileTime(calendar, start))
        return false;
    // The ".wav" must follow the time digits directly; any other text there marks a continuation
    // file.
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

bool AudioTimes::audioFileStartTime(const std::string& entry, uint64_t lengthSeconds, FileTime& start)
{
    FileTime named = 0;
    bool first = false;
    if (!readAudioName(fileNameOf(entry), named, first))
        return false;
    // A first file restarts the chain at offset 0; a continuation after files totalling 600 s
    // moves 600 s past its named time.
    const uint64_t offset = first ? 0 : continuationSeconds_;
    const uint64_t preRecordTicks = uint64_t{preRecordSeconds_} * kTicksPerSecond;
    const FileTime moved = named + offset * kTicksPerSecond;
    // Failing here, before continuationSeconds_ is updated, leaves the chain unchanged.
    if (moved < preRecordTicks)
        return false;
    continuationSeconds_ = offset + lengthSeconds;
    start = moved - preRecordTicks;
    return true;
}

void AudioTimes::announceAudioFile(const std::string& entry, FileTime start, FileTime end)
{
    audioStart_ = start;
    audioEnd_ = end;
    consolePrint("%s - ", fileNameOf(entry).c_str());
    printCalendar(start, " -> ");
    printCalendar(end, "\r\n");
    inRange_ = false;
}

bool recordFileTime(const structLevelFileHeader& header, uint16_t minute, uint16_t second, uint16_t tenth,
                    FileTime& time)
{
    structCalendarTime c;
    c.year = header.time.year;
    c.month = header.time.month;
    c.day = header.time.day;
    c.hour = header.time.hour;
    c.minute = minute;
    c.second = second;
    // A tenth of 3 becomes 300 ms; tenths above 9 give 1000 ms or more and fail.
    c.milliseconds = static_cast<uint16_t>(tenth * 100U);
    return calendarToFileTime(c, time);
}

bool AudioTimes::isRecordInAudioRange(const structLevelFileHeader& header, uint16_t minute, uint16_t second,
                                      uint16_t tenth)
{
    FileTime t = 0;
    if (!recordFileTime(header, minute, second, tenth, t)) {
        inRange_ = false;
        return false;
    }
    // Before entry, a record at or before the start is out; once in, records stay in up to and
    // including audioEnd_.
    if (!inRange_ && t <= audioStart_)
        return false;
    inRange_ = t <= audioEnd_;
    return inRange_;
}

void RecordClock::checkRecordContinuity(uint16_t minute, uint16_t second, uint16_t tenth)
{
    // The first record sets the expected stamp to itself, so it never counts as a gap.
    if (armed_) {
        minute_ = minute;
        second_ = second;
        tenth_ = tenth;
        gap_ = false;
        armed_ = false;
    }
    if (minute_ != minute || second_ != second || tenth_ != tenth) {
        gap_ = true;
        // The clock follows the record, also on a second gap.
        minute_ = minute;
        second_ = second;
        tenth_ = tenth;
    }
    // Advance by 100 ms with carries, so minute 59, second 59, tenth 9 is followed by 0, 0, 0.
    tenth_ = static_cast<uint16_t>((tenth_ + 1) % 10);
    if (tenth_ == 0) {
        second_ = static_cast<uint16_t>((second_ + 1) % 60);
        if (second_ == 0)
            minute_ = static_cast<uint16_t>((minute_ + 1) % 60);
    }
}

bool RecordClock::takeRecordGap()
{
    const bool gap = gap_;
    gap_ = false;
    return gap;
}
