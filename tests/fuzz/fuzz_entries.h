// The entry points of the fuzz harnesses, shared by the libFuzzer programs of this folder and
// by the gtest programs that run the seed corpora and the kept crashing inputs (regressions)
// through the same code. Each entry takes arbitrary bytes, drives one reader the way the
// program does, and returns an empty string, or the broken property it found. Crashes, hangs
// and leaks are found by the sanitizers and the fuzzer itself.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run_options.h"
#include "input/audio_reader.h"
#include "input/discovery.h"
#include "input/information_file.h"
#include "input/level_file.h"
#include "input/session.h"
#include "input/timestamps.h"
#include "platform/console.h"
#include "support/console_capture.h"

namespace fuzzentry {

// One scratch directory per process under the system's temporary directory, removed at exit.
class ScratchDirectory {
public:
    static const std::string& path()
    {
        static ScratchDirectory instance;
        return instance.path_;
    }

private:
    ScratchDirectory()
    {
        std::string base = std::filesystem::temp_directory_path().string() + "/ob_fuzz_XXXXXX";
        std::vector<char> buffer(base.begin(), base.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = buffer.data();
    }
    ~ScratchDirectory()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string path_;
};

// A sub-directory of the scratch directory, created on first use.
inline std::string scratch(const std::string& name)
{
    const std::string dir = ScratchDirectory::path() + "/" + name;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

inline void writeBytes(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Open file descriptors of the process: a reader that leaks handles runs out of them after
// enough files, so every entry checks that it gave back what it opened.
inline int openDescriptorCount()
{
    int count = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d) != nullptr)
            ++count;
        ::closedir(d);
    }
    return count;
}

// ---- Information file and number readers -------------------------------------------------

inline std::string runInformationFile(const uint8_t* data, size_t size)
{
    const std::string dir = scratch("inf");
    writeBytes(dir + "/session.inf", data, size);
    const int descriptors = openDescriptorCount();

    structSession session;
    session.directory = dir;
    session.levelFiles = {"data.000/20260305_14.csv"};
    beginConsoleCapture();
    const bool read = readSessionInformation(session);
    endConsoleCapture();
    if (openDescriptorCount() != descriptors)
        return "the information file reader leaked a file handle";
    if (session.directory != dir || session.levelFiles.size() != 1)
        return "the information file reader changed the directory or the file lists";
    if (read && session.name.size() >= kSessionNameLimit)
        return "a session name of " + std::to_string(session.name.size()) + " characters was accepted";
    if (read && session.name.find('\n') != std::string::npos)
        return "a session name holds a line feed";

    // The number readers over the same bytes, number after number: they never read past the end
    // and always stop inside the text.
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    while (p != end) {
        const structUnsignedRead u = parseUnsigned(p, end);
        const structDecimalRead d = parseDecimal(p, end);
        if (u.stop < p || u.stop > end || d.stop < p || d.stop > end)
            return "a number reader stopped outside the text";
        if (u.anyDigit != (u.stop != p))
            return "parseUnsigned: digits read do not match its stop";
        if (std::isnan(d.value))
            return "parseDecimal gave nan";
        p = d.stop > p ? d.stop : p + 1;
    }
    return "";
}

// ---- Level file ----------------------------------------------------------------------------

inline std::string runLevelFile(const uint8_t* data, size_t size)
{
    structLevelFileHeader header;
    header.serialNumber = "left over";   // must not survive a header that does not parse
    std::vector<structLevelRecord> records;
    const bool ok = parseLevelFile(reinterpret_cast<const char*>(data), size, header, records);
    if (!ok && (!records.empty() || !header.serialNumber.empty() || !header.sessionName.empty()))
        return "a level file without a valid header yielded a header or records";
    if (header.serialNumber.size() > kSerialNumberLimit || header.sessionName.size() > kLevelSessionNameLimit)
        return "a header text is longer than its field";
    size_t lineEnds = 0;
    for (size_t i = 0; i < size; ++i)
        lineEnds += (data[i] == '\n' || data[i] == '\r') ? 1 : 0;
    if (records.size() > lineEnds)
        return "more records than line ends";
    for (const auto& r : records) {
        for (float level : {r.splA, r.splC, r.leqA, r.leqC})
            if (std::signbit(level) || std::isnan(level))
                return "a level field is negative or nan";
        if (r.errorFlag > 1 || r.overloadFlag > 1 || (r.errorFlag == 1 && r.overloadFlag == 1))
            return "invalid signal condition flags";
    }

    // The same bytes through the file reader must give the same records.
    const std::string path = scratch("level") + "/20260305_14.csv";
    writeBytes(path, data, size);
    const int descriptors = openDescriptorCount();
    beginConsoleCapture();
    size_t taken = 0;
    {
        LevelReader reader;
        const bool opened = reader.open(path);
        const std::string printed = endConsoleCapture();
        if (!opened)
            return "the level reader could not read a readable file";
        if ((printed.find("ERR: No header") == 0) != !ok)
            return "a level file without a header was not reported, or one with a header was";
        structLevelRecord record;
        while (reader.takeRecord(record))
            ++taken;
    }
    if (openDescriptorCount() != descriptors)
        return "the level reader leaked a file handle";
    if (taken != records.size())
        return "the level reader and parseLevelFile disagree on the record count";
    return "";
}

// ---- Audio reader ----------------------------------------------------------------------------

// Layout of an input: one option byte, then (when option bit 3 is set) an audio file name up
// to the first line feed, then the bytes of the audio file. Options: bit 0 trigger on, bit 1 a
// continuation file with the same bytes follows the first, bit 2 a pre-record length of 10 s,
// bits 4 to 7 the read size.
inline std::string runAudioReader(const uint8_t* data, size_t size)
{
    if (size == 0)
        return "";
    const uint8_t options = data[0];
    size_t at = 1;
    std::string name = "20260305_140000";
    if ((options & 8U) != 0) {
        name.clear();
        while (at < size && data[at] != '\n' && name.size() < 64) {
            const char c = static_cast<char>(data[at++]);
            name += (c == '/' || c == '\0') ? '_' : c;
        }
        if (at < size && data[at] == '\n')
            ++at;
        if (name.empty() || name == "." || name == "..")
            name = "_";
    }
    const std::string dir = scratch("audio");
    std::error_code ec;
    std::filesystem::remove_all(dir + "/data.000", ec);
    std::filesystem::create_directories(dir + "/data.000", ec);

    structSession session;
    session.directory = dir;
    session.triggerOn = (options & 1U) != 0;
    session.preRecordSeconds = (options & 4U) != 0 ? 10U : 0U;
    const std::string first = "data.000/" + name + ".wav";
    writeBytes(dir + "/" + first, data + at, size - at);
    session.audioFiles.push_back(first);
    if ((options & 2U) != 0) {
        const std::string second = "data.000/" + name + "_01.wav";
        writeBytes(dir + "/" + second, data + at, size - at);
        session.audioFiles.push_back(second);
    }
    // A level file of the hour that the default name starts in, so that the trigger range test
    // compares real times.
    std::string level = "Session Name,,Fuzz\r\nLogger Serial Number,,1\r\nDate,,05/03/2026\r\nHour,,14\r\n"
                        "Temperature,,20.0\r\nTime,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery\r\n";
    for (unsigned k = 0; k < 40; ++k)
        level += "0:" + std::to_string(k / 10) + "." + std::to_string(k % 10) + ",50.0,50.0,50.0,50.0,0,7.0\r\n";
    writeBytes(dir + "/level.csv", level.data(), level.size());

    const int descriptors = openDescriptorCount();
    beginConsoleCapture();
    std::string broken;
    {
        LevelReader levels;
        levels.open(dir + "/level.csv");
        const AudioMap map(session);
        AudioReader audio(map, session.triggerOn);
        const uint64_t count = 1 + (static_cast<uint64_t>(options >> 4) * 3001U);
        std::vector<int16_t> buffer(count);
        structLevelRecord record;
        while (levels.takeRecord(record)) {
            bool stretchEnded = false;
            FileTime time = 0;
            if (audio.advanceToRecord(levels.header(), record, stretchEnded) &&
                recordFileTime(levels.header(), record.minute, record.second, record.tenth, time) &&
                map.read(time - kTicksPerRecord, count, buffer.data()) > count)
                broken = "more samples read than asked for";
        }
    }
    endConsoleCapture();
    if (broken.empty() && openDescriptorCount() != descriptors)
        broken = "the audio reader leaked a file handle";
    return broken;
}

// ---- Command line ---------------------------------------------------------------------------

// Passes the parser's requests on to a session search, counting the search paths.
class CountingSearch : public SessionSearchRequests {
public:
    bool addSearchPath(const char* path) override
    {
        ++added;
        return search.addSearchPath(path);
    }
    void setRecursiveSearch() override { search.setRecursiveSearch(); }
    void enableAudioFiles() override { search.enableAudioFiles(); }
    SessionSearch search;
    int added = 0;
};

// The input is the words of the command line, one per line. A '/' in a word becomes '_', so
// that an output directory can only be made in the harness's own current directory (its
// scratch directory, emptied after every run).
inline std::string runCommandLine(const uint8_t* data, size_t size)
{
    std::vector<std::string> words = {"ob_cmd"};
    std::string word;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            const char c = static_cast<char>(data[i]);
            word += (c == '/' || c == '\0') ? '_' : c;
        }
    }
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    const std::string dir = scratch("cmdline");
    std::string remembered;
    {
        std::error_code ec;
        remembered = std::filesystem::current_path(ec).string();
        std::filesystem::current_path(dir, ec);
        if (ec)
            return "cannot enter the scratch directory";
    }
    CountingSearch search;
    beginConsoleCapture();
    std::string broken;
    structRunOptions o;
    if (!initialiseRunOptions(o))
        broken = "initialiseRunOptions failed";
    const bool accepted = parseCommandLine(static_cast<int>(words.size()), argv.data(), search, o);
    if (!accepted)
        printUsage();
    endConsoleCapture();

    const std::string parent = std::filesystem::path(dir).parent_path().string();
    if (accepted && broken.empty()) {
        if (o.outputDirectory.empty() || o.outputDirectory.back() != '/')
            broken = "an accepted command line has no valid output directory";
        else if (o.outputDirectory.compare(0, parent.size(), parent) != 0)
            broken = "the output directory lies outside the harness's directory: " + o.outputDirectory;
        else if (search.added == 0)
            broken = "an accepted command line has no search path";
    }
    for (size_t k = 1; k < o.percentiles.size() && broken.empty(); ++k)
        if (!(o.percentiles[k - 1] <= o.percentiles[k]))
            broken = "the percentile list is not sorted";
    for (float p : o.percentiles)
        if (!std::isfinite(p) && broken.empty())
            broken = "a percentile is not finite";
    switch (o.statisticsInterval) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 10: case 15: case 20: case 30: break;
    default: if (broken.empty()) broken = "invalid statistics interval";
    }
    switch (o.leqInterval.value_or(1)) {
    case 0: case 1: case 2: case 4: case 10: case 20: case 30: break;
    default: if (broken.empty()) broken = "invalid Leq interval";
    }
    if (o.octave.bandSet != BandSet::None && o.octave.bandSet != BandSet::Octave &&
        o.octave.bandSet != BandSet::ThirdOctave && broken.empty())
        broken = "invalid band set";

    {
        std::error_code ec;
        std::filesystem::current_path(remembered, ec);
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }
    return broken;
}

// ---- Kept inputs -----------------------------------------------------------------------------

struct structStoredInput {
    std::string path;
    std::string bytes;
};

// Every file of tests/fuzz/corpus/<harness> and tests/fuzz/regressions/<harness> below the
// source directory, for the gtest programs.
inline std::vector<structStoredInput> storedInputs(const std::string& sourceDirectory, const std::string& harness)
{
    std::vector<structStoredInput> inputs;
    for (const char* kind : {"corpus", "regressions"}) {
        const std::filesystem::path dir = std::filesystem::path(sourceDirectory) / "tests" / "fuzz" / kind / harness;
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec))
            continue;
        for (const auto& file : std::filesystem::directory_iterator(dir, ec)) {
            std::ifstream in(file.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            inputs.push_back({file.path().string(), std::move(bytes)});
        }
    }
    return inputs;
}

} // namespace fuzzentry
