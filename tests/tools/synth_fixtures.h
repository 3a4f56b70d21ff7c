// Helpers of the ob_synth tests: run the built tool into a temporary directory and read what it
// wrote back with the program's own readers (discovery, information file, level files, audio).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "input/audio_reader.h"
#include "input/discovery.h"
#include "input/level_file.h"
#include "input/timestamps.h"
#include "platform/console.h"
#include "support/console_capture.h"
#include "support/test_support.h"

namespace synthfixtures {

using testsupport::RunResult;
using testsupport::TempDir;

inline RunResult synth(const TempDir& dir, std::vector<std::string> args)
{
    args.insert(args.begin(), {"-o", dir.path()});
    return testsupport::runProgram(OB_SYNTH_PATH, args);
}

// Runs the tool and fails the test unless it wrote the session.
inline void synthOk(const TempDir& dir, const std::vector<std::string>& args)
{
    const RunResult r = synth(dir, args);
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    ASSERT_TRUE(r.errors.empty()) << r.errors;
}

struct LevelFileRead {
    std::string entry;                 // "data.000/20260305_14.csv"
    structLevelFileHeader header;
    std::vector<structLevelRecord> records;
};

// The session found below root by session discovery (audio files included).
inline structSession findOneSession(const std::string& root)
{
    SessionSearch search;
    search.enableAudioFiles();
    search.addSearchPath(root.c_str());
    beginConsoleCapture();
    const unsigned count = search.findSessions();
    endConsoleCapture();
    structSession s;
    EXPECT_EQ(count, 1U);
    EXPECT_TRUE(search.getSession(0, s));
    return s;
}

inline std::vector<LevelFileRead> readLevelFiles(const structSession& s)
{
    std::vector<LevelFileRead> files;
    for (const auto& entry : s.levelFiles) {
        LevelFileRead f;
        f.entry = entry;
        const std::string text = testsupport::readFile(s.directory + "/" + entry);
        EXPECT_TRUE(parseLevelFile(text.data(), text.size(), f.header, f.records)) << entry;
        files.push_back(std::move(f));
    }
    return files;
}

inline std::vector<structLevelRecord> allRecords(const std::vector<LevelFileRead>& files)
{
    std::vector<structLevelRecord> all;
    for (const auto& f : files)
        all.insert(all.end(), f.records.begin(), f.records.end());
    return all;
}

// One level record as the session run meets it, with the audio the reader gives for it.
struct structWalkedRecord {
    uint16_t hour = 0;
    structLevelRecord record;
    bool audio = false;               // the reader had audio for the record
    double meanSquare = 0.0;          // of its 4,800 samples, in 16-bit units
    int peak = 0;
};

// Walks the session as the session run does: every level record in file order, audio read
// for each record that the audio reader says has audio (trigger range included).
inline std::vector<structWalkedRecord> walkSession(const structSession& s, std::string& printed)
{
    std::vector<structWalkedRecord> out;
    LevelReader levels;
    const AudioMap map(s);
    AudioReader audio(map, s.triggerOn);
    std::vector<int16_t> buffer(kSamplesPerRecord);
    beginConsoleCapture();
    for (const auto& entry : s.levelFiles) {
        if (!levels.open(s.directory + "/" + entry))
            continue;
        structLevelRecord record;
        while (levels.takeRecord(record)) {
            structWalkedRecord w;
            w.hour = levels.header().time.hour;
            w.record = record;
            bool ended = false;
            FileTime time = 0;
            const bool timed = recordFileTime(levels.header(), record.minute, record.second, record.tenth, time);
            bool available = audio.advanceToRecord(levels.header(), record, ended);
            // As the session run does: a triggered file the records have passed gives way to the next.
            if (!available && timed && s.triggerOn && audio.audioFileOpen() && time > audio.currentAudioEnd()) {
                audio.close();
                available = audio.advanceToRecord(levels.header(), record, ended);
            }
            if (available && timed &&
                map.read(time - kTicksPerRecord, kSamplesPerRecord, buffer.data()) == kSamplesPerRecord) {
                w.audio = true;
                double sum = 0.0;
                for (int16_t v : buffer) {
                    sum += static_cast<double>(v) * v;
                    w.peak = std::max(w.peak, std::abs(static_cast<int>(v)));
                }
                w.meanSquare = sum / static_cast<double>(kSamplesPerRecord);
            }
            out.push_back(w);
        }
    }
    printed = endConsoleCapture();
    return out;
}

// Tenths from 0:0.0 of the file's hour to the record's stamp.
inline unsigned stampTenths(const structLevelRecord& r)
{
    return (r.minute * 60U + r.second) * 10U + r.tenth;
}

inline double dbOf(double power)
{
    return 10.0 * std::log10(power);
}

} // namespace synthfixtures
