/*
 * Tests AudioReader and the AudioMap it reads through, using wave files written into temporary
 * session directories. The fixture makes a new map and reader for each session, feeds
 * advanceToRecord level records dated 2026-03-05, and captures what it prints. Samples are read
 * from the map by wall-clock time and compared with the ramp samples written into each file. open
 * must run before check or readAt, because both use reader_ and map_.
 */
#include <gtest/gtest.h>

#include <memory>

#include "input/audio_reader.h"
#include "input/level_file.h"
#include "input/timestamps.h"
#include "input/wave_format.h"
#include "input_fixtures.h"
#include "platform/console.h"
#include "support/console_capture.h"

namespace {

using inputfixtures::rampSamples;
using testsupport::TempDir;

// One second of audio at 48 kHz mono, the only rate the refused-formats test lets through.
constexpr size_t kSecond = 48000;

class AudioReaderTest : public ::testing::Test {
protected:
    // A fresh map and reader for the session, as every session run makes them.
    void open(structSession s, uint32_t preRecordSeconds = 0)
    {
        // The old reader is dropped first because it was built from the old map, which the next
        // line replaces.
        reader_.reset();
        // Set on the copy before the map is built, so the map made from s sees it. The
        // triggered-recording test passes 10 here.
        s.preRecordSeconds = preRecordSeconds;
        map_ = std::make_unique<AudioMap>(s);
        reader_ = std::make_unique<AudioReader>(*map_, s.triggerOn);
    }

    // Sets only the directory, the audio list and the trigger flag; every other session field
    // keeps its default.
    structSession session(const TempDir& dir, std::vector<std::string> audio, bool triggerOn = false)
    {
        structSession s;
        s.directory = dir.path();
        s.audioFiles = std::move(audio);
        s.triggerOn = triggerOn;
        return s;
    }

    // advanceToRecord with its printed text, for the record hh:mm:ss.t of 2026-03-05.
    int check(std::string& printed, bool& ended, unsigned hour = 14, unsigned minute = 0, unsigned second = 0,
              unsigned tenth = 1)
    {
        // The date and hour go in the header, and minute, second and tenth in the reused record_.
        // The default call is therefore 14:00:00.1. Returns 1 when advanceToRecord reports audio
        // for the record and 0 when it does not; ended is whatever the reader writes.
        structLevelFileHeader header;
        header.time.year = 2026;
        header.time.month = 3;
        header.time.day = 5;
        header.time.hour = static_cast<uint16_t>(hour);
        record_.minute = static_cast<uint16_t>(minute);
        record_.second = static_cast<uint16_t>(second);
        record_.tenth = static_cast<uint16_t>(tenth);
        // The capture wraps only the advanceToRecord call, so printed holds that call's output and
        // nothing from earlier steps.
        beginConsoleCapture();
        const int rc = reader_->advanceToRecord(header, record_, ended) ? 1 : 0;
        printed = endConsoleCapture();
        return rc;
    }

    // count samples from 2026-03-05 14:mm:ss.t on.
    std::vector<int16_t> readAt(unsigned second, unsigned tenth, uint64_t count, unsigned minute = 0) const
    {
        // The tenth becomes milliseconds (tenth * 100). The buffer is filled with 12345 first, so
        // any sample the map leaves unwritten shows up and cannot pass for silence.
        FileTime t = 0;
        calendarToFileTime(structCalendarTime{2026, 3, 0, 5, 14, static_cast<uint16_t>(minute),
                                              static_cast<uint16_t>(second), static_cast<uint16_t>(tenth * 100)},
                           t);
        std::vector<int16_t> buffer(count, 12345);
        map_->read(t, count, buffer.data());
        return buffer;
    }

    LevelReader levels_;
    structLevelRecord record_;
    std::unique_ptr<AudioMap> map_;
    std::unique_ptr<AudioReader> reader_;
};

// Needs from + count <= v.size(); the iterators are not checked.
std::vector<int16_t> slice(const std::vector<int16_t>& v, size_t from, size_t count)
{
    return std::vector<int16_t>(v.begin() + static_cast<std::ptrdiff_t>(from),
                                v.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// The first file covers 14:00:00 to 14:00:01 and its "_1" continuation covers 14:00:01 to
// 14:00:02. The first file also carries a LIST chunk, so the sample data does not start right
// after the format chunk.
TEST_F(AudioReaderTest, FilesAreTakenUpAsTheRecordsReachThemAndReadByTime)
{
    TempDir dir;
    const auto first = rampSamples(kSecond, 0);
    const auto second = rampSamples(kSecond, 20000);
    structWaveSpec withList;
    withList.listChunk = true;
    testsupport::writeFile(dir / "data.000/20260305_140000.wav", formatWave(first, withList));
    testsupport::writeFile(dir / "data.000/20260305_140000_1.wav", formatWave(second));
    open(session(dir, {"data.000/20260305_140000.wav", "data.000/20260305_140000_1.wav"}));

    std::string printed;
    bool ended = true;
    ASSERT_EQ(check(printed, ended), 1);
    EXPECT_FALSE(ended);
    EXPECT_EQ(printed, "20260305_140000.wav - 2026-03-05 14:00:00.00 -> 2026-03-05 14:00:01.00\r\n");
    // 14:00:01.0 is still inside the first file, so nothing new is announced.
    ASSERT_EQ(check(printed, ended, 14, 0, 1, 0), 1);
    EXPECT_EQ(printed, "");
    // The first record past the first file's end takes up the continuation.
    ASSERT_EQ(check(printed, ended, 14, 0, 1, 1), 1);
    EXPECT_EQ(printed, "20260305_140000_1.wav - 2026-03-05 14:00:01.00 -> 2026-03-05 14:00:02.00\r\n");

    // 43200 samples is 0.9 s at 48000 per second.
    EXPECT_EQ(readAt(0, 0, 43200), slice(first, 0, 43200));
    // Starting at 0.9 s means sample 43200 of the first file, the last 4800 samples before its
    // end. The next 4800 come from the start of the continuation.
    const auto crossing = readAt(0, 9, 9600);
    EXPECT_EQ(slice(crossing, 0, 4800), slice(first, 43200, 4800));
    EXPECT_EQ(slice(crossing, 4800, 4800), slice(second, 0, 4800));
    // Past the audio: zeros, never stale samples; a record there has no audio.
    EXPECT_EQ(readAt(2, 0, 10), std::vector<int16_t>(10, 0));
    // 14:00:02.1 lies past the continuation's end at 14:00:02.00.
    EXPECT_EQ(check(printed, ended, 14, 0, 2, 1), 0);
}

TEST_F(AudioReaderTest, SizeMismatchTakesTheFileSize)
{
    struct Case {
        bool listChunk;
        int64_t dataSizeField;
        bool message;
    };
    // One second of 16-bit mono is 96000 data bytes. A data size field of 0 or 0xFFFFFFFF
    // disagrees with it and gets the message; 96000 agrees and gets none.
    const Case cases[] = {
        {false, 0, true}, {true, 0, true}, {false, 96000, false}, {true, 96000, false}, {false, 0xFFFFFFFF, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        structWaveSpec spec;
        spec.listChunk = c.listChunk;
        spec.dataSizeField = c.dataSizeField;
        const std::string bytes = formatWave(rampSamples(kSecond, 7), spec);
        // 96044 is 96000 data bytes plus 44 header bytes; the LIST chunk adds 28 more.
        ASSERT_EQ(bytes.size(), c.listChunk ? 96072U : 96044U);
        testsupport::writeFile(dir / "data.000/20260305_140000.wav", bytes);
        open(session(dir, {"data.000/20260305_140000.wav"}));
        std::string printed;
        bool ended = false;
        ASSERT_EQ(check(printed, ended), 1);
        const std::string announced = "20260305_140000.wav - 2026-03-05 14:00:00.00 -> 2026-03-05 14:00:01.00\r\n";
        EXPECT_EQ(printed, c.message ? "\rERR: File size mismatch on data.000/20260305_140000.wav\r\n" + announced
                                     : announced);
        // Every case reads the full second back, so the data length came from the file size, not
        // from the field.
        EXPECT_EQ(readAt(0, 0, kSecond), rampSamples(kSecond, 7));
    }
}

TEST_F(AudioReaderTest, FormatsOtherThan48kMono16BitAreRefused)
{
    struct Case {
        const char* what;
        structWaveSpec spec;
    };
    // Each case changes a single field of an otherwise accepted spec.
    std::vector<Case> cases(4);
    cases[0] = {"44.1 kHz", {}};
    cases[0].spec.sampleRateHz = 44100;
    cases[1] = {"stereo", {}};
    cases[1].spec.channels = 2;
    cases[2] = {"8-bit", {}};
    cases[2].spec.bitsPerSample = 8;
    cases[3] = {"no bytes per second", {}};
    cases[3].spec.avgBytesPerSecond = 0;
    for (const auto& c : cases) {
        TempDir dir;
        testsupport::writeFile(dir / "data.000/20260305_140000.wav", formatWave(rampSamples(kSecond, 0), c.spec));
        open(session(dir, {"data.000/20260305_140000.wav"}));
        std::string printed;
        bool ended = false;
        EXPECT_EQ(check(printed, ended), 0) << c.what;
        EXPECT_EQ(printed, "Raw Data Disabled - Error Opening PCM Data file\r\n") << c.what;
        EXPECT_FALSE(reader_->audioFileOpen()) << c.what;
    }
}

// A file starting with "RIFX" instead of "RIFF" cannot be read. bad_name.wav holds a valid wave
// but has no time in its name.
TEST_F(AudioReaderTest, UnreadableFileFailsUnlessItIsTheLast)
{
    TempDir dir;
    testsupport::writeFile(dir / "data.000/20260305_140000.wav", "RIFX not a wave file at all, no.....");
    testsupport::writeFile(dir / "data.000/20260305_150000.wav", formatWave(rampSamples(kSecond, 0)));
    testsupport::writeFile(dir / "data.000/bad_name.wav", formatWave(rampSamples(kSecond, 0)));
    std::string printed;
    bool ended = false;

    open(session(dir, {"data.000/20260305_140000.wav", "data.000/20260305_150000.wav"}));
    EXPECT_EQ(check(printed, ended), 0);
    EXPECT_EQ(printed, "Raw Data Disabled - Error Opening PCM Data file\r\n");
    // Hour 15 makes the record 15:00:00.1, which falls inside the second file.
    EXPECT_EQ(check(printed, ended, 15), 1);   // the next check goes on with the next file
    EXPECT_TRUE(reader_->audioFileOpen());

    // The last entry does not switch the audio off, but it is said that it was skipped; then no
    // file is open and none is left.
    for (const char* last : {"data.000/20260305_140000.wav", "data.000/bad_name.wav", "data.000/missing.wav"}) {
        open(session(dir, {last}));
        EXPECT_EQ(check(printed, ended), 0) << last;
        EXPECT_EQ(printed, std::string("ERR: Unreadable PCM Data file ") + last + " - skipped\r\n") << last;
        EXPECT_FALSE(reader_->audioFileOpen()) << last;
        EXPECT_EQ(readAt(0, 0, 10), std::vector<int16_t>(10, 0)) << last;
    }
}

// The first file covers 14:00:00 to 14:00:02 and the second covers 14:00:01 to 14:00:03, so they
// overlap from 01 to 02.
TEST_F(AudioReaderTest, OverlapStaysTheEarlierFiles)
{
    TempDir dir;
    const auto first = rampSamples(2 * kSecond, 0);
    const auto second = rampSamples(2 * kSecond, 1000);
    testsupport::writeFile(dir / "data.000/20260305_140000.wav", formatWave(first));
    testsupport::writeFile(dir / "data.000/20260305_140001.wav", formatWave(second));
    open(session(dir, {"data.000/20260305_140000.wav", "data.000/20260305_140001.wav"}));
    std::string printed;
    bool ended = false;
    ASSERT_EQ(check(printed, ended), 1);
    EXPECT_EQ(readAt(0, 0, 2 * kSecond), first);
    // The second file starts one second before the first ends: its first second is the first's.
    EXPECT_EQ(readAt(2, 0, kSecond), slice(second, kSecond, kSecond));
    ASSERT_EQ(check(printed, ended, 14, 0, 2, 1), 1);
    // The announcement still gives the second file's full range from 14:00:01, although its first
    // second is never read.
    EXPECT_EQ(printed, "20260305_140001.wav - 2026-03-05 14:00:01.00 -> 2026-03-05 14:00:03.00\r\n");

    // A continuation from 14:00:02 and a file wholly inside the audio before it: passed over.
    TempDir more;
    const auto third = rampSamples(kSecond, 3000);
    testsupport::writeFile(more / "data.000/20260305_140000.wav", formatWave(rampSamples(2 * kSecond, 0)));
    testsupport::writeFile(more / "data.000/20260305_140000_1.wav", formatWave(rampSamples(kSecond, 1000)));
    testsupport::writeFile(more / "data.000/20260305_140001.wav", formatWave(rampSamples(kSecond, 2000)));
    testsupport::writeFile(more / "data.000/20260305_140003.wav", formatWave(third));
    open(session(more, {"data.000/20260305_140000.wav", "data.000/20260305_140000_1.wav",
                        "data.000/20260305_140001.wav", "data.000/20260305_140003.wav"}));
    const auto samples = readAt(2, 0, 2 * kSecond);
    EXPECT_EQ(slice(samples, 0, kSecond), rampSamples(kSecond, 1000));
    EXPECT_EQ(slice(samples, kSecond, kSecond), third);
}

// Both sessions cover the same ten seconds but hold different ramps, so the read below shows which
// session's samples came through.
TEST_F(AudioReaderTest, EverySessionStartsAfresh)
{
    TempDir a;
    TempDir b;
    testsupport::writeFile(a / "data.000/20260305_140000.wav", formatWave(rampSamples(10 * kSecond, 0)));
    testsupport::writeFile(b / "data.000/20260305_140000.wav", formatWave(rampSamples(10 * kSecond, 500)));
    std::string printed;
    bool ended = false;
    open(session(a, {"data.000/20260305_140000.wav"}));
    ASSERT_EQ(check(printed, ended), 1);
    // A second logger's session over the same time: nothing of it is skipped.
    open(session(b, {"data.000/20260305_140000.wav"}));
    // A freshly opened reader has no file open, even though the last session had one.
    EXPECT_FALSE(reader_->audioFileOpen());
    ASSERT_EQ(check(printed, ended), 1);
    EXPECT_EQ(readAt(0, 0, 10 * kSecond), rampSamples(10 * kSecond, 500));
}

TEST_F(AudioReaderTest, TriggeredRecordingHasAudioOnlyInsideItsRange)
{
    TempDir dir;
    // Recorded from 14:30:00 with 10 s of pre-record, named after the trigger at 14:30:10.
    testsupport::writeFile(dir / "data.000/20260305_143010.wav", formatWave(rampSamples(kSecond, 0)));
    std::string records;
    struct Step {
        unsigned minute, second, tenth;
        int available;
        bool ended;
    };
    // In these steps a record has audio when its time is after the start and not after the end: .0
    // at 14:30:00 has none, .1 through 14:30:01.0 do. ended is true only for the first record past
    // the end, 14:30:01.1.
    const Step steps[] = {
        {29, 59, 9, 0, false}, {30, 0, 0, 0, false}, {30, 0, 1, 1, false}, {30, 1, 0, 1, false},
        {30, 1, 1, 0, true},   {30, 1, 2, 0, false},
    };
    for (const auto& s : steps)
        records += inputfixtures::levelLine(s.minute, s.second, s.tenth);
    // Here the records come from a level CSV read by levels_, not from check.
    testsupport::writeFile(dir / "data.000/20260305_14.csv", inputfixtures::levelHeader(5, 3, 2026, 14) + records);
    ASSERT_TRUE(levels_.open(dir / "data.000/20260305_14.csv"));
    open(session(dir, {"data.000/20260305_143010.wav"}, true), 10);
    for (const auto& s : steps) {
        structLevelRecord record;
        ASSERT_TRUE(levels_.takeRecord(record));
        // ended starts as the opposite of the expected value, so each step proves the reader wrote
        // it.
        bool ended = !s.ended;
        beginConsoleCapture();
        EXPECT_EQ(reader_->advanceToRecord(levels_.header(), record, ended) ? 1 : 0, s.available)
            << s.minute << ":" << s.second << "." << s.tenth;
        const std::string printed = endConsoleCapture();
        EXPECT_EQ(ended, s.ended) << s.minute << ":" << s.second << "." << s.tenth;
        // The file is announced at the very first record, although that record has no audio.
        if (&s == &steps[0]) {
            EXPECT_EQ(printed, "20260305_143010.wav - 2026-03-05 14:30:00.00 -> 2026-03-05 14:30:01.00\r\n");
        }
    }
}

// Every prefix of a 100-sample file, from empty to whole, is written both as a file and as its
// continuation, with and without a LIST chunk. The only check is that a 300-sample read returns a
// full buffer.
TEST_F(AudioReaderTest, EveryCutOfAWaveFileIsHandled)
{
    TempDir dir;
    structWaveSpec withList;
    withList.listChunk = true;
    for (const std::string& full : {formatWave(rampSamples(100, 0)), formatWave(rampSamples(100, 0), withList)}) {
        for (size_t length = 0; length <= full.size(); ++length) {
            testsupport::writeFile(dir / "data.000/20260305_140000.wav", full.substr(0, length));
            testsupport::writeFile(dir / "data.000/20260305_140000_1.wav", full.substr(0, length));
            open(session(dir, {"data.000/20260305_140000.wav", "data.000/20260305_140000_1.wav"}));
            std::string printed;
            bool ended = false;
            check(printed, ended);
            const auto samples = readAt(0, 0, 300);
            EXPECT_EQ(samples.size(), 300U);
        }
    }
}

} // namespace
