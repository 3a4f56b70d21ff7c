#include "input/audio_hours.h"

#include <algorithm>
#include <limits>
#include <string>

#include "input/audio_map.h"
#include "input/audio_time.h"

namespace {

// Times below are counted in tenths of a second, the level records' step.
constexpr uint64_t kTenthsPerHour = 3600 * kRecordsPerSecond;
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// Record stamps a..b: the records after a up to and including b.
struct structStretch {
    uint64_t after = 0;
    uint64_t last = 0;
};

// The records the session's audio gives, file by file, placed as the run places them (the audio
// map): a record has audio when a file holds its whole 100 ms.
std::vector<structStretch> audioStretches(const structSession& session)
{
    std::vector<structStretch> stretches;
    const AudioMap map(session);
    for (const auto& f : map.files()) {
        const uint64_t after = (f.start + kTicksPerRecord - 1) / kTicksPerRecord;
        const uint64_t last = f.end() / kTicksPerRecord;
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
    tenths = time / kTicksPerRecord;
    return true;
}

} // namespace

std::vector<uint64_t> hourlyFileHours(const structSession& session)
{
    const bool triggered = session.triggerOn != 0;
    std::vector<structStretch> stretches = audioStretches(session);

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

    std::vector<uint64_t> hours;
    for (const structStretch& s : stretches) {
        const uint64_t last = s.last;
        if (last <= s.after)
            continue;
        for (uint64_t h = (s.after + 1) / kTenthsPerHour; h <= last / kTenthsPerHour; ++h) {
            structCalendarTime c;
            if (fileTimeToCalendar(h * kTenthsPerHour * kTicksPerRecord, c))
                hours.push_back(clockHourKey(c.year, c.month, c.day, c.hour));
        }
    }
    std::sort(hours.begin(), hours.end());
    hours.erase(std::unique(hours.begin(), hours.end()), hours.end());
    return hours;
}
