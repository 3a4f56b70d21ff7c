/*
 * Turns the command line into a structSynthOptions in two passes over argv. The first pass reads
 * only -start, because every clock time given later is resolved against the session start. The
 * second pass hands each option to parseOne, which takes that option's words through Words and the
 * take helpers. spreadBurstSeries then turns each -bursts series into single bursts, and
 * checkTogether applies the rules that need the whole line and sorts the triggers. All moments are
 * held as tenths of a second from the start, and every error is printed as "ERROR - what: word"
 * and returns false.
 */
#include "tools/ob_synth_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "input/audio_time.h"
#include "platform/console.h"

namespace {

// 24 × 3600 × 10 = 864,000 tenths, the modulus used to place clock times after the start.
constexpr uint64_t kTenthsPerDay = 24ULL * 3600ULL * kTenthsPerSecond;
constexpr double kSampleRateHz = static_cast<double>(kAudioSampleRateHz);

// The whole word must be one finite number with nothing after it: "1e3" passes, "12a", an empty
// word and a missing word (nullptr) fail.
bool readNumber(const char* word, double& value)
{
    if (word == nullptr || *word == '\0')
        return false;
    char* end = nullptr;
    value = std::strtod(word, &end);
    return *end == '\0' && std::isfinite(value);
}

bool readWhole(const char* word, uint64_t& value)
{
    // The first character must be a digit, so a sign or leading blank is refused before strtoull,
    // which would accept "-1" by wrapping it.
    if (word == nullptr || *word < '0' || *word > '9')
        return false;
    char* end = nullptr;
    value = std::strtoull(word, &end, 10);
    return *end == '\0';
}

// Seconds to tenths; false unless seconds is a whole number of tenths (to a micro-second).
bool secondsToTenths(double seconds, uint64_t& tenths)
{
    // Examples: 2.5 s gives 25 tenths, while 0.05 s gives 0.5 and is refused. A negative value or
    // NaN fails the !(t >= 0) test, and the 1e15 cap keeps the value within llround's range.
    const double t = seconds * 10.0;
    if (!(t >= 0.0) || t > 1e15 || std::fabs(t - std::round(t)) > 1e-5)
        return false;
    tenths = static_cast<uint64_t>(std::llround(t));
    return true;
}

// A length: seconds ("90", "2.5"), or numbers with units h, m, s ("1h30m", "12m30s", "0.5s").
bool readLength(const char* word, uint64_t& tenths)
{
    if (word == nullptr || *word == '\0')
        return false;
    double seconds = 0.0;
    const char* p = word;
    // Each pass takes one number and an optional unit letter: "1h30m" is 3600 + 1800 = 5400 s, or
    // 54,000 tenths. "1h30" reads the trailing 30 as seconds, giving 3630 s.
    while (*p != '\0') {
        // Only a digit or a dot may start a number, so signs and blanks, which strtod would skip
        // or accept, are refused here.
        if ((*p < '0' || *p > '9') && *p != '.')
            return false;
        char* end = nullptr;
        const double n = std::strtod(p, &end);
        if (end == p)
            return false;
        p = end;
        double unit = 1.0;
        if (*p == 'h')
            unit = 3600.0;
        else if (*p == 'm')
            unit = 60.0;
        else if (*p == 's')
            unit = 1.0;
        else if (*p != '\0')
            return false;
        // Skips the unit letter; a bare number has none and already sits at the end of the word.
        if (*p != '\0')
            ++p;
        seconds += n * unit;
    }
    return secondsToTenths(seconds, tenths);
}

// A moment of the session: a length from the start, or a clock time "HH:MM[:SS[.t]]" taken at
// its first occurrence at or after the start (so a session that crosses midnight can name it).
bool readMoment(const char* word, const structCalendarTime& start, uint64_t& tenths)
{
    if (word == nullptr)
        return false;
    // Without a colon the word is an offset from the start, read as a length.
    if (std::strchr(word, ':') == nullptr)
        return readLength(word, tenths);
    unsigned hour = 0, minute = 0;
    double second = 0.0;
    int used = 0;
    // %n records how many characters the hour and minute used, each at most two digits, so that
    // the rest of the word can be checked.
    if (std::sscanf(word, "%2u:%2u%n", &hour, &minute, &used) != 2)
        return false;
    const char* rest = word + used;
    if (*rest == ':') {
        double s = 0.0;
        // The seconds must start with a digit, which keeps readNumber from accepting forms such as
        // "+5" or " 5" after the colon.
        if (!readNumber(rest + 1, s) || rest[1] < '0' || rest[1] > '9')
            return false;
        second = s;
    } else if (*rest != '\0') {
        return false;
    }
    if (hour > 23 || minute > 59 || second >= 60.0)
        return false;
    uint64_t clock = 0;
    // For example, 14:02:00 is 50,520 s, or 505,200 tenths from midnight.
    if (!secondsToTenths(hour * 3600.0 + minute * 60.0 + second, clock))
        return false;
    const uint64_t startOfDay = (start.hour * 3600ULL + start.minute * 60ULL + start.second) * kTenthsPerSecond;
    // With a start of 23:59:50 and the clock time 00:00:05: (50 + 864000 − 863900) mod 864000 =
    // 150 tenths, 15 s after the start. A clock time equal to the start gives 0, and an earlier
    // time of day wraps to the next day.
    tenths = (clock + kTenthsPerDay - startOfDay) % kTenthsPerDay;
    return true;
}

// "YYYY-MM-DDTHH:MM:SS" or with a blank instead of the T.
bool readStart(const char* word, structCalendarTime& start, FileTime& time)
{
    if (word == nullptr)
        return false;
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char separator = 0;
    int used = 0;
    // All seven fields must convert and the word must end right after the seconds, so "2026-03-05"
    // alone and any trailing text are refused; the separator may only be T or a blank.
    if (std::sscanf(word, "%4u-%2u-%2u%c%2u:%2u:%2u%n", &y, &mo, &d, &separator, &h, &mi, &s, &used) != 7 ||
        word[used] != '\0' || (separator != 'T' && separator != ' '))
        return false;
    structCalendarTime c;
    c.year = static_cast<uint16_t>(y);
    c.month = static_cast<uint16_t>(mo);
    c.day = static_cast<uint16_t>(d);
    c.hour = static_cast<uint16_t>(h);
    c.minute = static_cast<uint16_t>(mi);
    c.second = static_cast<uint16_t>(s);
    // Years outside 1980 to 9999 are refused, as is any date calendarToFileTime cannot convert,
    // such as 2026-02-30.
    if (y < 1980 || y > 9999 || !calendarToFileTime(c, time))
        return false;
    // start is filled back from the converted file time, so it holds the same calendar values that
    // time represents.
    fileTimeToCalendar(time, c);
    start = c;
    return true;
}

// The word list with the index of the next word; every option takes its words through it.
class Words {
public:
    // index_ starts at 1 to skip the program name; option_ holds the option being parsed, for
    // error messages.
    Words(int argc, char** argv) : argc_(argc), argv_(argv) {}
    bool more() const { return index_ < argc_; }
    // Returns nullptr once the words run out, which the take helpers report as "(missing)".
    const char* next() { return index_ < argc_ ? argv_[index_++] : nullptr; }
    const char* option() const { return option_; }
    void setOption(const char* o) { option_ = o; }

private:
    int argc_;
    char** argv_;
    int index_ = 1;
    const char* option_ = "";
};

// Always returns false, so a check can be written as "test || fail(...)" and still yield the
// result.
bool fail(const char* what, const char* word)
{
    consolePrint("ERROR - %s: %s\r\n", what, word != nullptr ? word : "(missing)");
    return false;
}

bool takeLength(Words& w, uint64_t& tenths)
{
    const char* word = w.next();
    // Example: "-dur 1m30s" takes "1m30s" and gives 900 tenths.
    return readLength(word, tenths) || fail("Bad length (seconds, or h/m/s, in whole tenths)", word);
}

bool takeMoment(Words& w, const structSynthOptions& o, uint64_t& tenths)
{
    const char* word = w.next();
    return readMoment(word, o.start, tenths) || fail("Bad time (offset from the start, or HH:MM:SS)", word);
}

bool takeNumber(Words& w, double& value)
{
    const char* word = w.next();
    return readNumber(word, value) || fail("Bad number", word);
}

bool takeFrequency(Words& w, double& hz)
{
    const char* word = w.next();
    // The frequency must lie in the open range (0, 24000), half the 48 kHz sample rate: "-sine
    // 24000 60" is refused.
    if (!readNumber(word, hz) || !(hz > 0.0) || !(hz < kSampleRateHz / 2.0))
        return fail("Bad frequency (above 0 and below 24000 Hz)", word);
    return true;
}

bool takeText(Words& w, std::string& text)
{
    const char* word = w.next();
    // Commas and line ends are refused because the text goes into comma-separated, CRLF-ended
    // lines, as in "Session Name,,Site A".
    if (word == nullptr || *word == '\0' || std::strpbrk(word, "\r\n,") != nullptr)
        return fail("Bad text (empty, a comma or a line end)", word);
    text = word;
    return true;
}

bool takeStretch(Words& w, const structSynthOptions& o, std::vector<structStretch>& list)
{
    structStretch s;
    if (!takeMoment(w, o, s.startTenth) || !takeLength(w, s.lengthTenths))
        return false;
    // The message names the option, taken from Words, because the words themselves were valid.
    if (s.lengthTenths == 0)
        return fail("Empty stretch", w.option());
    list.push_back(s);
    return true;
}

bool parseOne(Words& w, const char* option, structSynthOptions& o)
{
    // Recorded first, so that any take helper called below can name this option when it fails.
    w.setOption(option);
    const auto is = [option](const char* name) { return std::strcmp(option, name) == 0; };
    if (is("-h") || is("--help")) {
        o.help = true;
        return true;
    }
    if (is("-start")) {
        // -start was read and checked in the first pass; here its word is only stepped over.
        const char* word = w.next();   // read in the first pass already
        return word != nullptr;
    }
    if (is("-o")) {
        const char* word = w.next();
        if (word == nullptr || *word == '\0')
            return fail("Bad output directory", word);
        o.outputDirectory = word;
        return true;
    }
    if (is("-name")) {
        if (!takeText(w, o.name))
            return false;
        if (o.name.size() > 79)
            return fail("Session name longer than 79 characters", o.name.c_str());
        return true;
    }
    if (is("-serial")) {
        if (!takeText(w, o.serialNumber))
            return false;
        if (o.serialNumber.size() > 25)
            return fail("Serial number longer than 25 characters", o.serialNumber.c_str());
        return true;
    }
    if (is("-dur")) {
        if (!takeLength(w, o.durationTenths))
            return false;
        // "-dur 0" parses as a length but is refused as an empty session.
        return o.durationTenths > 0 || fail("Empty session", "0");
    }
    if (is("-tw")) {
        const char* word = w.next();
        if (word != nullptr && strcasecmp(word, "F") == 0)
            o.timeWeighting = Sonalib::TimeWeighting::F;
        else if (word != nullptr && strcasecmp(word, "S") == 0)
            o.timeWeighting = Sonalib::TimeWeighting::S;
        else
            return fail("Time weighting is F (125 ms) or S (1 s)", word);
        return true;
    }
    if (is("-cal"))
        return takeNumber(w, o.calibrationDb) &&
               (std::fabs(o.calibrationDb) <= 200.0 || fail("Calibration out of range", w.option()));
    if (is("-range")) {
        if (!takeNumber(w, o.rangeMultiplier))
            return false;
        // The multiplier must lie strictly between 0 and 1e6, so "-range 0" is refused.
        return (o.rangeMultiplier > 0.0 && o.rangeMultiplier < 1e6) || fail("Range multiplier must be above 0", "");
    }
    if (is("-seed")) {
        const char* word = w.next();
        return readWhole(word, o.seed) || fail("Bad seed (a whole number)", word);
    }
    if (is("-temp"))
        return takeNumber(w, o.temperature) &&
               (std::fabs(o.temperature) < 1000.0 || fail("Temperature out of range", w.option()));
    if (is("-battery"))
        return takeNumber(w, o.batteryFirst) && takeNumber(w, o.batteryLast) &&
               ((o.batteryFirst >= 0.0 && o.batteryLast >= 0.0 && o.batteryFirst < 1e6 && o.batteryLast < 1e6) ||
                fail("Battery values are from 0 up", w.option()));
    if (is("-sine") || is("-white") || is("-pink")) {
        structSynthPart p;
        // A sine takes a frequency and then a level; white and pink noise take only a level.
        p.kind = is("-sine") ? SynthPartKind::Sine : is("-white") ? SynthPartKind::White : SynthPartKind::Pink;
        if (p.kind == SynthPartKind::Sine && !takeFrequency(w, p.frequencyHz))
            return false;
        if (!takeNumber(w, p.levelDb))
            return false;
        o.parts.push_back(p);
        return true;
    }
    if (is("-bursts")) {
        structBurstSeries b;
        if (!takeNumber(w, b.perHour) || !takeLength(w, b.shortestTenths) || !takeLength(w, b.longestTenths) ||
            !takeFrequency(w, b.frequencyHz) || !takeNumber(w, b.levelDb))
            return false;
        // The rate must be above 0 and at most 3600 an hour, the shortest length must not be zero,
        // and the longest must be no shorter than the shortest.
        if (!(b.perHour > 0.0 && b.perHour <= 3600.0) || b.shortestTenths == 0 || b.longestTenths < b.shortestTenths)
            return fail("-bursts takes 0 to 3600 an hour, a shortest length and a longest no shorter", "-bursts");
        o.burstSeries.push_back(b);
        return true;
    }
    if (is("-burst")) {
        structSynthPart p;
        p.kind = SynthPartKind::Burst;
        if (!takeMoment(w, o, p.startTenth) || !takeLength(w, p.lengthTenths) || !takeFrequency(w, p.frequencyHz) ||
            !takeNumber(w, p.levelDb))
            return false;
        o.parts.push_back(p);
        return true;
    }
    if (is("-impulses")) {
        structSynthPart p;
        p.kind = SynthPartKind::Impulses;
        if (!takeNumber(w, p.perHour) || !takeNumber(w, p.levelDb) || !takeNumber(w, p.riseMs) ||
            !takeNumber(w, p.decayMs))
            return false;
        // NaN fails every one of these comparisons, so it is refused as well.
        if (!(p.perHour > 0.0 && p.perHour <= 36000.0) || !(p.riseMs >= 0.0 && p.riseMs <= 10000.0) ||
            !(p.decayMs > 0.0 && p.decayMs <= 10000.0))
            return fail("-impulses takes 0 to 36000 an hour, a level, a rise of 0 to 10000 ms and a decay of up to 10000 ms",
                        "-impulses");
        o.parts.push_back(p);
        return true;
    }
    if (is("-from")) {
        // Start of the impulses given just before.
        if (o.parts.empty() || o.parts.back().kind != SynthPartKind::Impulses)
            return fail("-from follows -impulses", "-from");
        return takeMoment(w, o, o.parts.back().startTenth);
    }
    if (is("-vehicle")) {
        structSynthPart p;
        p.kind = SynthPartKind::Vehicle;
        if (!takeMoment(w, o, p.startTenth) || !takeNumber(w, p.levelDb))
            return false;
        o.parts.push_back(p);
        return true;
    }
    if (is("-width")) {
        // Half-width of the vehicle given just before.
        if (o.parts.empty() || o.parts.back().kind != SynthPartKind::Vehicle)
            return fail("-width follows a -vehicle", "-width");
        double seconds = 0.0;
        if (!takeNumber(w, seconds))
            return false;
        if (!(seconds >= 0.1 && seconds <= 600.0))
            return fail("Vehicle half-width is 0.1 to 600 seconds", "-width");
        o.parts.back().halfWidthSeconds = seconds;
        return true;
    }
    if (is("-silence"))
        return takeStretch(w, o, o.silences);
    if (is("-clip")) {
        // takeStretch has already pushed the stretch, so the gain is written to the last clip.
        if (!takeStretch(w, o, o.clips))
            return false;
        return takeNumber(w, o.clips.back().gainDb);
    }
    if (is("-gap"))
        return takeStretch(w, o, o.gaps);
    if (is("-error"))
        return takeStretch(w, o, o.errors);
    if (is("-trigger")) {
        // Any -trigger makes the session triggered, and each one adds its own recording.
        o.triggered = true;
        return takeStretch(w, o, o.triggers);
    }
    if (is("-pre")) {
        const char* word = w.next();
        uint64_t seconds = 0;
        // Only whole seconds from 0 to 3600 are accepted; "2.5" fails readWhole.
        if (!readWhole(word, seconds) || seconds > 3600)
            return fail("Pre-record is 0 to 3600 whole seconds", word);
        o.preRecordSeconds = static_cast<uint32_t>(seconds);
        return true;
    }
    if (is("-trigtype")) {
        const char* word = w.next();
        if (word != nullptr && strcasecmp(word, "Level") == 0)
            o.timeTrigger = false;
        else if (word != nullptr && strcasecmp(word, "Time") == 0)
            o.timeTrigger = true;
        else
            return fail("Trigger type is Level or Time", word);
        return true;
    }
    if (is("-split")) {
        const char* word = w.next();
        uint64_t seconds = 0;
        // 44,739 s of 48 kHz 16-bit audio with its headers is the most a 32-bit RIFF size holds.
        if (!readWhole(word, seconds) || seconds == 0 || seconds > 44739)
            return fail("Audio file length is 1 to 44739 whole seconds", word);
        o.fileSeconds = static_cast<uint32_t>(seconds);
        return true;
    }
    if (is("-list")) {
        o.listChunk = true;
        return true;
    }
    if (is("-noaudio")) {
        o.levelsOnly = true;
        return true;
    }
    // Any word that is not an option lands here, including an extra value left over from the
    // option before it.
    return fail("Unknown option", option);
}

// The stretches are half-open, [start, end), so 10–30 s and 30–40 s do not overlap. Every pair is
// compared, which costs O(n²).
bool overlapsAny(const std::vector<structStretch>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[i].startTenth < list[j].endTenth() && list[j].startTenth < list[i].endTenth())
                return true;
    return false;
}

// The checks that need the whole command line.
bool checkTogether(structSynthOptions& o)
{
    // Reported here and not in parseOne, so "-dur 10" without -o fails only once the whole line
    // has been read.
    if (o.outputDirectory.empty())
        return fail("No output directory (-o)", "");
    const uint64_t end = o.durationTenths;
    // A stretch may end exactly at the session end: with end = 200, a stretch of 150 + 50 passes.
    const auto inside = [end](const std::vector<structStretch>& list) {
        for (const auto& s : list)
            if (s.endTenth() > end)
                return false;
        return true;
    };
    if (!inside(o.silences) || !inside(o.clips) || !inside(o.gaps) || !inside(o.errors))
        return fail("A stretch runs past the session end", "");
    // A burst must end inside the session, while a vehicle needs only its passing moment inside
    // it.
    for (const auto& p : o.parts)
        if ((p.kind == SynthPartKind::Burst && p.startTenth + p.lengthTenths > end) ||
            (p.kind == SynthPartKind::Vehicle && p.startTenth > end))
            return fail("An event lies after the session end", "");
    // This check comes before the -pre one, so "-trigtype Time -trigger 10 5 -pre 2" is reported
    // as a time-triggered session.
    if (o.timeTrigger && o.preRecordSeconds != 0)
        return fail("A time-triggered session has no pre-record", "-pre");
    if (!o.triggered && o.preRecordSeconds != 0)
        return fail("-pre needs -trigger", "-pre");
    // Triggers are kept in time order; each one's audio runs from the pre-record before it.
    std::sort(o.triggers.begin(), o.triggers.end(),
              [](const structStretch& a, const structStretch& b) { return a.startTenth < b.startTenth; });
    // A 5 s pre-record is 50 tenths.
    const uint64_t pre = o.preRecordSeconds * kTenthsPerSecond;
    std::vector<structStretch> audio;
    for (const auto& t : o.triggers) {
        // A trigger at 2 s with a 5 s pre-record would start at −3 s: 20 < 50, so it is refused
        // before the subtraction below could wrap.
        if (t.startTenth < pre)
            return fail("A trigger's pre-record starts before the session", "-trigger");
        // The audio stretch starts the pre-record earlier and is longer by the same amount: a
        // trigger at 60 s for 30 s with 5 s pre-record gives 550 to 900 tenths.
        audio.push_back(structStretch{t.startTenth - pre, t.lengthTenths + pre, 0.0});
    }
    if (!inside(audio))
        return fail("A triggered recording runs past the session end", "-trigger");
    // Overlap is tested on the audio stretches, so two triggers whose pre-record reaches into the
    // recording before them are refused.
    if (overlapsAny(audio))
        return fail("Triggered recordings overlap (pre-record included)", "-trigger");
    // Only gaps and triggered recordings must not overlap; silences, clips and errors may.
    if (overlapsAny(o.gaps))
        return fail("Gaps overlap", "-gap");
    if (!o.levelsOnly) {
        // Audio file names and lengths are in whole seconds, so every edge of the audio is too.
        bool whole = o.durationTenths % kTenthsPerSecond == 0;
        for (const auto& list : {o.gaps, audio})
            for (const auto& s : list)
                whole = whole && s.startTenth % kTenthsPerSecond == 0 && s.lengthTenths % kTenthsPerSecond == 0;
        if (!whole)
            return fail("With audio, the duration, gaps and triggers are whole seconds", "");
    }
    return true;
}

// The bursts of each -bursts series: the k-th in the middle of its share of the session, those
// that would run past the end left out.
void spreadBurstSeries(structSynthOptions& o)
{
    for (const structBurstSeries& b : o.burstSeries) {
        // Example: 12 an hour gives a spacing of 3000 tenths.
        const double spacing = 36000.0 / b.perHour;   // tenths
        // The count rounds down: a 20 minute session (12,000 tenths) at 3000 holds 4 bursts.
        const auto count = static_cast<uint64_t>(static_cast<double>(o.durationTenths) / spacing);
        for (uint64_t k = 0; k < count; ++k) {
            structSynthPart p;
            p.kind = SynthPartKind::Burst;
            p.frequencyHz = b.frequencyHz;
            p.levelDb = b.levelDb;
            // Each burst starts in the middle of its share: 1500, 4500, 7500 and 10,500 tenths.
            p.startTenth = static_cast<uint64_t>(spacing * (static_cast<double>(k) + 0.5));
            // The lengths cycle through six steps, k % 6 from 0 to 5, with truncating division.
            // From 50 to 100 tenths they run 50, 60, 70, 80, 90, 100, then 50 again.
            p.lengthTenths = b.shortestTenths + (b.longestTenths - b.shortestTenths) * (k % 6) / 5;
            // A burst that would end past the session end is dropped, so the check for events
            // after the end never fails on a series.
            if (p.startTenth + p.lengthTenths <= o.durationTenths)
                o.parts.push_back(p);
        }
    }
}

} // namespace

bool parseSynthOptions(int argc, char** argv, structSynthOptions& options)
{
    structSynthOptions& o = options;
    // The start first: clock times of the other options are resolved against it.
    bool started = false;
    // Every -start is read, so the last one given wins.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-start") == 0) {
            if (!readStart(i + 1 < argc ? argv[i + 1] : nullptr, o.start, o.startTime))
                return fail("Bad start (YYYY-MM-DDTHH:MM:SS)", i + 1 < argc ? argv[i + 1] : nullptr);
            started = true;
        }
    }
    // Without -start the session starts at 2026-03-05 14:00:00, which the tests rely on for file
    // names.
    if (!started && !readStart("2026-03-05T14:00:00", o.start, o.startTime))
        return false;
    Words w(argc, argv);
    while (w.more()) {
        const char* option = w.next();
        if (!parseOne(w, option, o))
            return false;
        // -h ends parsing at once, skipping the later words and the whole-line checks, so "-h"
        // alone is accepted.
        if (o.help)
            return true;
    }
    // The series become bursts before checkTogether runs, so they are checked along with the
    // bursts given singly.
    spreadBurstSeries(o);
    return checkTogether(o);
}

void printSynthUsage()
{
    consolePrint(
        "ob_synth - writes a logger session: information file, hourly level files, 48 kHz audio\r\n"
        "\r\n"
        "ob_synth -o <dir> [options]\r\n"
        "\r\n"
        "Session\r\n"
        "  -o <dir>                  directory the session directory <name> is made in\r\n"
        "  -name <text>              session name and directory name (Synth Session)\r\n"
        "  -start <YYYY-MM-DDTHH:MM:SS>  session start, whole seconds (2026-03-05T14:00:00)\r\n"
        "  -dur <length>             session length (10m)\r\n"
        "  -tw <F|S>                 time weighting 125 ms or 1 s (F)\r\n"
        "  -cal <dB>                 calibration (0.0)\r\n"
        "  -range <r>                range multiplier (1.0)\r\n"
        "  -serial <text>            logger serial number (KS0001)\r\n"
        "  -temp <degrees>           temperature of the level files (21.5)\r\n"
        "  -battery <first> <last>   battery value, linear from first to last record (7.2 7.2)\r\n"
        "  -seed <n>                 random seed; the same seed writes the same bytes (1)\r\n"
        "\r\n"
        "Sound, a sum of parts (none: digital silence). A level is dB of\r\n"
        "x = sample * range * 10^(cal/20), reference 1, so a full-scale sine is 87.3 dB\r\n"
        "  -sine <Hz> <dB>           steady sine, RMS level\r\n"
        "  -white <dB>               white noise, RMS level\r\n"
        "  -pink <dB>                pink noise, RMS level\r\n"
        "  -burst <at> <length> <Hz> <dB>   tone burst starting at phase 0\r\n"
        "  -bursts <n> <shortest> <longest> <Hz> <dB>  n tone bursts an hour, evenly spread,\r\n"
        "                            their lengths stepping from shortest to longest\r\n"
        "  -vehicle <at> <dB> [-width <s>]  passing vehicle: pink noise at <dB> RMS when it\r\n"
        "                            passes at <at>, 3 dB lower <s> seconds either side (3)\r\n"
        "  -impulses <n> <dB> <rise ms> <decay ms> [-from <at>]  n impulses an hour (a pile\r\n"
        "                            driver): pink noise rising to <dB> RMS, then falling by e\r\n"
        "                            every <decay ms>; from the start, or from <at>\r\n"
        "  -silence <at> <length>    digital silence (all samples 0)\r\n"
        "  -clip <at> <length> <dB>  raise the sound by <dB>, clipped at full scale\r\n"
        "\r\n"
        "Level records\r\n"
        "  -gap <at> <length>        no level records and no audio\r\n"
        "  -error <at> <length>      signal condition 3\r\n"
        "  (signal condition 2 marks a record with a sample above 27600 in magnitude)\r\n"
        "\r\n"
        "Audio\r\n"
        "  -trigger <at> <length>    triggered session: audio only from the pre-record before\r\n"
        "                            <at> to <length> after it; repeat for more recordings\r\n"
        "  -pre <s>                  pre-record length, whole seconds (0)\r\n"
        "  -trigtype <Level|Time>    trigger type (Level); Time has no pre-record\r\n"
        "  -split <s>                longest audio file; a longer recording goes on in\r\n"
        "                            continuation files YYYYMMDD_HHMMSS_001.wav ... (3600)\r\n"
        "  -list                     a LIST chunk in every audio file\r\n"
        "  -noaudio                  level files only\r\n"
        "  -h                        this text\r\n"
        "\r\n"
        "<at> is an offset from the start (90, 2.5, 1m30s, 1h) or a clock time HH:MM:SS[.t];\r\n"
        "<length> is seconds or h/m/s. Times are in whole tenths of a second; with audio the\r\n"
        "duration, gaps and triggers are whole seconds. A level record is stamped with the end\r\n"
        "of its 100 ms: the first record of a session starting at 14:00:00 is 0:0.1.\r\n"
        "Exit status: 0 written, 1 a file could not be written, 255 bad command line.\r\n");
}
