/*
 * Writes a synthetic logger session to disk: a session directory holding an information file, plus
 * hourly level CSV files and WAV audio files under data.000. planAudioFiles first decides which
 * sample ranges go into which audio files: each recording is cut around gaps and split at the
 * longest file length. writeSynthSession then writes the information file, reads it back for the
 * calibration and range multiplier, and steps through the session one block of ten records at a
 * time. Each block is rendered on a second thread while the previous one is measured, written as
 * level rows and copied into the planned audio files. Every failure prints an error line and makes
 * it return 0.
 */
#include "tools/ob_synth_session.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <future>
#include <memory>

#include "input/information_file.h"
#include "input/session.h"
#include "input/wave_format.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tools/ob_synth_levels.h"
#include "tools/ob_synth_signal.h"

// OutputFile::write passes the int16 buffer straight to the file, and WAV samples are
// little-endian, so a big-endian host would write them byte-swapped.
static_assert(std::endian::native == std::endian::little, "audio samples are written as they lie in memory");

namespace {

constexpr uint64_t kTicksPerTenth = kTicksPerSecond / kTenthsPerSecond;
constexpr unsigned kRecordsPerBlock = 10;                  // one second of audio per step
// The level file's buffer is flushed only once it holds more than this, checked once per block.
constexpr size_t kFlushBytes = 1 << 20;
constexpr unsigned kMaxContinuations = 999;                // _001 .. _999 sort in time order

// Converts a tenth offset from the session start into calendar time; for example, 36000 tenths
// gives one hour after the start.
structCalendarTime calendarAt(const structSynthOptions& o, uint64_t tenths)
{
    structCalendarTime c;
    fileTimeToCalendar(o.startTime + tenths * kTicksPerTenth, c);
    return c;
}

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, so longer output is cut to the
    // 511 characters that fit, and a negative return (an encoding failure) gives an empty string.
    return std::string(buffer, n > 0 ? std::min(static_cast<size_t>(n), sizeof buffer - 1) : 0);
}

// A session name as a directory name: no path separators, control characters or dot names.
std::string directoryNameOf(const std::string& name)
{
    // Each '/', '\\' or byte below 0x20 becomes '_', so "a/b" becomes "a_b".
    std::string d = name;
    for (char& ch : d)
        if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20)
            ch = '_';
    // As directory names these would point at the parent directory itself or at the one above it.
    if (d == "." || d == "..")
        d = "_";
    return d;
}

bool makeDirectories(const std::string& path)
{
    // Creates every prefix that ends at a '/' or at the end of the path, so "out/a/b" tries "out",
    // "out/a" and then "out/a/b". Starting at 1 skips the empty prefix of an absolute path.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/')
            continue;
        const std::string part = path.substr(0, i);
        if (isDirectory(part.c_str()))
            continue;
        const Status created = createDirectory(part.c_str());
        // EEXIST is accepted only when the path now is a directory; an existing plain file still
        // fails.
        if (!created.isOk() && !(created.errorNumber() == EEXIST && isDirectory(part.c_str()))) {
            consolePrint("ERR: Unable to create %s - %s\r\n", part.c_str(), errorText(created.errorNumber()).c_str());
            return false;
        }
    }
    return true;
}

// False after "ERR: Unable to write <path> - <why>" when status failed.
bool sayWriteFailure(const Status& status, const std::string& path)
{
    // Returns true for a successful status, so calls can be chained with &&.
    if (status.isOk())
        return true;
    consolePrint("ERR: Unable to write %s - %s\r\n", path.c_str(), errorText(status.errorNumber()).c_str());
    return false;
}

// A file written in pieces through a buffer.
class OutputFile {
public:
    ~OutputFile() { static_cast<void>(closeFile(file_)); }   // only on a path that failed already
    bool open(const std::string& path)
    {
        path_ = path;
        const Status opened = openFile(path.c_str(), FileAccess::Write, file_);
        if (!opened.isOk()) {
            consolePrint("ERR: Unable to create %s - %s\r\n", path.c_str(), errorText(opened.errorNumber()).c_str());
            return false;
        }
        return true;
    }
    bool isOpen() const { return file_ != kInvalidHandle; }
    std::string& buffer() { return buffer_; }
    // The buffered bytes (such as a header) are flushed first so they land before the data, which
    // is then written directly rather than copied into the buffer.
    bool write(const void* data, size_t bytes)
    {
        return flush() && sayWriteFailure(writeFile(file_, data, bytes), path_);
    }
    bool flush()
    {
        // The buffer is cleared even when the write fails.
        const bool ok = buffer_.empty() || sayWriteFailure(writeFile(file_, buffer_.data(), buffer_.size()), path_);
        buffer_.clear();
        return ok;
    }
    bool close()
    {
        // Succeeds only if both the final flush and the close succeed.
        const bool ok = !isOpen() || flush();
        const Status closed = closeFile(file_);
        return ok && sayWriteFailure(closed, path_);
    }

private:
    FileHandle file_ = kInvalidHandle;
    std::string path_;
    std::string buffer_;
};

// Stretches are half-open, and an empty list matches nothing.
bool inAny(const std::vector<structStretch>& list, uint64_t tenth)
{
    for (const auto& s : list)
        if (tenth >= s.startTenth && tenth < s.endTenth())
            return true;
    return false;
}

std::string informationFileText(const structSynthOptions& o)
{
    // The end is rounded down to whole seconds: 6005 tenths gives an end 600 s after the start.
    const uint64_t endTenths = o.durationTenths / kTenthsPerSecond * kTenthsPerSecond;
    const structCalendarTime s = o.start;
    const structCalendarTime e = calendarAt(o, endTenths);
    std::string t;
    t += "SESSION NAME: " + o.name + "\r\n";
    t += formatted("SESSION START: %02u/%02u/%04u %02u:%02u:%02u\r\n", s.day, s.month, s.year, s.hour, s.minute,
                   s.second);
    t += formatted("SESSION END: %02u/%02u/%04u %02u:%02u:%02u\r\n", e.day, e.month, e.year, e.hour, e.minute,
                   e.second);
    t += formatted("TWEIGHT: %s\r\n", o.timeWeighting == Sonalib::TimeWeighting::S ? "1" : "125");
    t += formatted("CALIBRATION: %.3f\r\n", o.calibrationDb);
    t += formatted("RANGE MULTIPLIER: %.4f\r\n", o.rangeMultiplier);
    t += formatted("TRIG SETTING: %s\r\n", o.triggered ? "ON" : "OFF");
    t += formatted("TRIG TYPE: %s\r\n", o.timeTrigger ? "Time" : "Level");
    t += formatted("TRIG PRE REC LENGTH: %u\r\n", o.preRecordSeconds);
    return t;
}

// Header of an hourly level file, dated with the stamp of its first record.
std::string levelFileHeader(const structSynthOptions& o, const structCalendarTime& c)
{
    std::string h;
    h += formatted("Session Name,,%s\r\n", o.name.c_str());
    h += formatted("Logger Serial Number,,%s\r\n", o.serialNumber.c_str());
    h += formatted("Date,,%02u/%02u/%04u\r\n", c.day, c.month, c.year);
    h += formatted("Hour,,%02u\r\n", c.hour);
    h += formatted("Temperature,,%5.1f\r\n", o.temperature);
    h += "Time,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery\r\n";
    return h;
}

} // namespace

bool planAudioFiles(const structSynthOptions& o, std::vector<structAudioFilePlan>& files)
{
    files.clear();
    if (o.levelsOnly)
        return true;
    // Only level triggers carry a pre-record, so preRecordSeconds of 5 gives 50 tenths; time
    // triggers and untriggered sessions get 0.
    const uint64_t pre = o.triggered && !o.timeTrigger ? o.preRecordSeconds * kTenthsPerSecond : 0;
    std::vector<structStretch> recordings;
    if (o.triggered) {
        for (const auto& t : o.triggers)   // in time order
            recordings.push_back(structStretch{t.startTenth - pre, t.lengthTenths + pre, 0.0});
    } else {
        // Untriggered, one recording spans the whole session.
        recordings.push_back(structStretch{0, o.durationTenths, 0.0});
    }
    std::vector<structStretch> gaps = o.gaps;
    // Sorted by start, so the cut below walks left to right.
    std::sort(gaps.begin(), gaps.end(),
              [](const structStretch& a, const structStretch& b) { return a.startTenth < b.startTenth; });
    const uint64_t fileTenths = o.fileSeconds * kTenthsPerSecond;
    for (const auto& r : recordings) {
        // The pieces of the recording between the gaps.
        uint64_t from = r.startTenth;
        std::vector<structStretch> pieces;
        for (const auto& g : gaps) {
            if (g.endTenth() <= from || g.startTenth >= r.endTenth())
                continue;
            if (g.startTenth > from)
                pieces.push_back(structStretch{from, g.startTenth - from, 0.0});
            // The max handles overlapping gaps: recording [0,600) with gaps [100,150) and
            // [120,200) gives [0,100), then from becomes 150 and then 200, and [200,600) remains.
            from = std::max(from, g.endTenth());
        }
        if (from < r.endTenth())
            pieces.push_back(structStretch{from, r.endTenth() - from, 0.0});
        for (const auto& p : pieces) {
            // The name uses the piece start shifted forward by the pre-record length, which for a
            // level-triggered recording's first piece is the trigger moment.
            const structCalendarTime c = calendarAt(o, p.startTenth + pre);
            const std::string stamp = formatted("%04u%02u%02u_%02u%02u%02u", c.year, c.month, c.day, c.hour,
                                                c.minute, c.second);
            // Ceiling division: 36001 tenths with 36000-tenth files needs 2 files. Every piece has
            // a nonzero length, so count is at least 1.
            const uint64_t count = (p.lengthTenths + fileTenths - 1) / fileTenths;
            if (count - 1 > kMaxContinuations) {
                consolePrint("ERROR - A recording needs more than %u continuation files; raise -split\r\n",
                             kMaxContinuations);
                return false;
            }
            for (uint64_t i = 0; i < count; ++i) {
                structAudioFilePlan f;
                // The first file takes the bare stamp, and the continuations take _001, _002 and
                // so on.
                f.name = i == 0 ? stamp + ".wav" : stamp + formatted("_%03u.wav", static_cast<unsigned>(i));
                const uint64_t first = p.startTenth + i * fileTenths;
                f.firstSample = first * kSamplesPerRecord;
                // Every file is fileTenths long except the last one, which ends with the piece.
                f.sampleCount = (std::min(first + fileTenths, p.endTenth()) - first) * kSamplesPerRecord;
                files.push_back(f);
            }
        }
    }
    return true;
}

// Returns 1 on success and 0 after printing the reason. The plan is checked first, so a plan error
// leaves nothing on disk.
int writeSynthSession(const structSynthOptions& o, structSynthSummary& summary)
{
    summary = structSynthSummary{};
    std::vector<structAudioFilePlan> audioPlan;
    if (!planAudioFiles(o, audioPlan))
        return 0;
    if (!makeDirectories(o.outputDirectory))
        return 0;
    std::string directory = o.outputDirectory;
    if (directory.back() != '/')
        directory += '/';
    directory += directoryNameOf(o.name);
    // An existing session directory is refused. A synthetic EEXIST status routes it to the "it
    // exists already" message.
    const Status made = isDirectory(directory.c_str()) ? Status::ioError(directory, EEXIST)
                                                        : createDirectory(directory.c_str());
    if (!made.isOk()) {
        consolePrint("ERR: Unable to make the session directory %s - %s\r\n", directory.c_str(),
                     made.errorNumber() == EEXIST && isDirectory(directory.c_str())
                         ? "it exists already"
                         : errorText(made.errorNumber()).c_str());
        return 0;
    }
    summary.directory = directory;
    const std::string data = directory + "/data.000/";
    if (const Status created = createDirectory(data.c_str()); !created.isOk()) {
        consolePrint("ERR: Unable to create %s - %s\r\n", data.c_str(), errorText(created.errorNumber()).c_str());
        return 0;
    }

    // The information file, read back with the program's own reader: the samples are scaled
    // with the calibration and range multiplier exactly as the processing will see them.
    {
        OutputFile inf;
        const std::string text = informationFileText(o);
        if (!inf.open(directory + "/session.inf") || !inf.write(text.data(), text.size()) || !inf.close())
            return 0;
    }
    structSession session;
    session.directory = directory;
    if (!readSessionInformation(session)) {
        consolePrint("ERR: The information file written to %s does not read back\r\n", directory.c_str());
        return 0;
    }
    const float gain = calibrationGainOf(session.calibration);
    // Inverts x = sample × range × gain: with range 2 and gain 1, a sample is x/2. The read-back
    // values carry the rounding of the "%.3f" and "%.4f" fields.
    const double samplePerX = 1.0 / (static_cast<double>(session.rangeMultiplier) * static_cast<double>(gain));
    SynthSignal signal(o, samplePerX);
    SynthLevelMeter meter(o.timeWeighting, session.rangeMultiplier, gain);

    // Two blocks: the next one is rendered on a second thread while this one is measured and
    // written. Rendering stays strictly in time order, so the bytes do not depend on timing.
    std::vector<int16_t> blocks[2];
    blocks[0].resize(kRecordsPerBlock * kSamplesPerRecord);
    blocks[1].resize(kRecordsPerBlock * kSamplesPerRecord);
    const uint64_t records = o.durationTenths;
    const auto render = [&signal, records](uint64_t firstRecord, int16_t* out) {
        // Only the last block is short: with 6005 records, the block at 6000 renders 5 records.
        const auto n = static_cast<unsigned>(std::min<uint64_t>(kRecordsPerBlock, records - firstRecord));
        signal.render(firstRecord * kSamplesPerRecord, n * kSamplesPerRecord, out);
    };
    // The first block is rendered before the loop, and each step starts the render of the
    // following one.
    render(0, blocks[0].data());
    structSynthLevels levels[kRecordsPerBlock];
    OutputFile levelFile, audioFile;
    size_t nextAudio = 0;
    uint32_t levelFileKey = UINT32_MAX;   // date and hour of the open level file
    // Spreads the change linearly over the records, so 7.2 to 7.0 over 6001 records steps by
    // -0.2/6000. With a single record the step is 0, which avoids dividing by zero.
    const double batteryStep = records > 1 ? (o.batteryLast - o.batteryFirst) / static_cast<double>(records - 1) : 0.0;
    char row[128];

    for (uint64_t firstRecord = 0, block = 0; firstRecord < records; firstRecord += kRecordsPerBlock, ++block) {
        const auto blockRecords = static_cast<unsigned>(std::min<uint64_t>(kRecordsPerBlock, records - firstRecord));
        const uint64_t firstSample = firstRecord * kSamplesPerRecord;
        const unsigned blockSamples = blockRecords * kSamplesPerRecord;
        // Block parity picks the buffer. The render started below fills the other one, whose
        // contents were used up in the previous step.
        const int16_t* samples = blocks[block % 2].data();
        // Waited for at the end of this step, or by its destructor on an early return.
        std::future<void> next;
        // No render is started past the last block.
        if (firstRecord + kRecordsPerBlock < records)
            next = std::async(std::launch::async, render, firstRecord + kRecordsPerBlock, blocks[(block + 1) % 2].data());
        meter.measure(samples, blockRecords, levels);

        for (unsigned r = 0; r < blockRecords; ++r) {
            const uint64_t k = firstRecord + r;
            // Records inside gaps produce no row but still advance the battery and the clock.
            if (inAny(o.gaps, k))
                continue;
            // Stamped with the end of its 100 ms.
            const structCalendarTime c = calendarAt(o, k + 1);
            // Each multiplier exceeds the largest value of the field it scales, so two different
            // date-hours never share a key.
            const uint32_t key = ((c.year * 13U + c.month) * 32U + c.day) * 24U + c.hour;
            if (key != levelFileKey) {
                // The previous hour's file is closed before the next one opens.
                if (!levelFile.close())
                    return 0;
                const std::string name = formatted("%04u%02u%02u_%02u.csv", c.year, c.month, c.day, c.hour);
                if (!levelFile.open(data + name))
                    return 0;
                // The header sits in the buffer and is written by the first flush.
                levelFile.buffer() = levelFileHeader(o, c);
                levelFileKey = key;
                ++summary.levelFiles;
            }
            // An error stretch (3) wins over an overload (2).
            const unsigned condition = inAny(o.errors, k) ? 3 : levels[r].overload ? 2 : 0;
            const double battery = o.batteryFirst + batteryStep * static_cast<double>(k);
            // The time column has no padding and shows only the tenth digit: minute 5, second 7,
            // 300 ms gives "5:7.3".
            const int n = std::snprintf(row, sizeof row, "%u:%u.%u,%.1f,%.1f,%.1f,%.1f,%u,%.1f\r\n", c.minute,
                                        c.second, c.milliseconds / 100U, static_cast<double>(levels[r].splA),
                                        static_cast<double>(levels[r].splC), static_cast<double>(levels[r].leqA),
                                        static_cast<double>(levels[r].leqC), condition, battery);
            levelFile.buffer().append(row, static_cast<size_t>(n));
            ++summary.records;
        }
        if (levelFile.buffer().size() > kFlushBytes && !levelFile.flush())
            return 0;

        // The block's samples that belong to audio files, file by file.
        const uint64_t blockEnd = firstSample + blockSamples;
        // Planned files lie in time order, since recordings follow the triggers and pieces ascend,
        // so one index walks them.
        while (nextAudio < audioPlan.size() && audioPlan[nextAudio].firstSample < blockEnd) {
            const structAudioFilePlan& f = audioPlan[nextAudio];
            if (!audioFile.isOpen()) {
                if (!audioFile.open(data + f.name))
                    return 0;
                structWaveSpec wave;
                wave.sampleRateHz = static_cast<uint32_t>(kAudioSampleRateHz);
                wave.listChunk = o.listChunk;
                wave.software = "ob_synth";
                // The header carries the file's full data size in bytes, two per sample, before
                // any sample is written.
                audioFile.buffer() = formatWaveHeader(wave, f.sampleCount * 2);
                ++summary.audioFiles;
            }
            const uint64_t from = std::max(f.firstSample, firstSample);
            // The overlap of the file with this block.
            const uint64_t to = std::min(f.firstSample + f.sampleCount, blockEnd);
            if (!audioFile.write(samples + (from - firstSample), (to - from) * sizeof(int16_t)))
                return 0;
            summary.audioSamples += to - from;
            if (to < f.firstSample + f.sampleCount)
                break;   // the file goes on in the next block
            if (!audioFile.close())
                return 0;
            ++nextAudio;
        }
        if (next.valid())
            next.get();
    }
    // The final closes flush any rows still buffered.
    return levelFile.close() && audioFile.close() ? 1 : 0;
}
