#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "input/audio_map.h"
#include "input_fixtures.h"

namespace {

using testsupport::TempDir;

constexpr uint64_t kRecord = 4800;

// Every sample of file id tells the file and the 100 ms of the file it lies in.
std::vector<int16_t> taggedSamples(int id, unsigned seconds)
{
    std::vector<int16_t> s(seconds * 48000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(id * 1000 + static_cast<int>(i / kRecord));
    return s;
}

FileTime at(unsigned second, unsigned tenth)
{
    structCalendarTime c{2026, 3, 0, 5, 14, 0, static_cast<uint16_t>(second), static_cast<uint16_t>(tenth * 100)};
    FileTime t = 0;
    calendarToFileTime(c, t);
    return t;
}

// A recording of 3 s and its 2 s continuation (14:00:00-14:00:05), a gap, a recording at
// 14:00:10 and one named 14:00:11 that overlaps it by a second, and a file that is no audio.
TEST(AudioMap, PlacesEveryRecordWithTheSoundOfItsOwnTime)
{
    TempDir dir;
    testsupport::writeFile(dir / "data.000/20260305_140000.wav", formatWave(taggedSamples(1, 3)));
    testsupport::writeFile(dir / "data.000/20260305_140000_001.wav", formatWave(taggedSamples(2, 2)));
    testsupport::writeFile(dir / "data.000/20260305_140010.wav", formatWave(taggedSamples(3, 2)));
    testsupport::writeFile(dir / "data.000/20260305_140011.wav", formatWave(taggedSamples(4, 2)));
    testsupport::writeFile(dir / "data.000/20260305_140020.wav", "RIFF, but nothing more");
    structSession session;
    session.directory = dir.path();
    session.audioFiles = {"data.000/20260305_140000.wav", "data.000/20260305_140000_001.wav",
                          "data.000/20260305_140010.wav", "data.000/20260305_140011.wav",
                          "data.000/20260305_140020.wav"};
    const AudioMap map(session);
    ASSERT_EQ(map.files().size(), 4U);

    struct Case {
        const char* what;
        FileTime from;
        std::vector<int> perRecord;   // the tag of each 100 ms read, 0 where no file holds it
        uint64_t covered;
    } cases[] = {
        {"first records", at(0, 0), {1000, 1001}, 2 * kRecord},
        {"into the continuation", at(2, 9), {1029, 2000, 2001}, 3 * kRecord},
        {"into the gap", at(4, 9), {2019, 0, 0}, kRecord},
        {"out of the gap", at(9, 9), {0, 3000}, kRecord},
        {"the overlap stays the earlier file's", at(11, 9), {3019, 4010, 4011}, 3 * kRecord},
        {"past the last file", at(13, 0), {0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> out(c.perRecord.size() * kRecord, 7);
        EXPECT_EQ(map.read(c.from, out.size(), out.data()), c.covered);
        for (size_t r = 0; r < c.perRecord.size(); ++r) {
            EXPECT_EQ(out[r * kRecord], c.perRecord[r]) << "record " << r;
            EXPECT_EQ(out[r * kRecord + kRecord - 1], c.perRecord[r]) << "record " << r;
        }
    }

    // Unbroken audio before a time: across a continuation and an overlap cut, never across a gap.
    EXPECT_EQ(map.contiguousBefore(at(5, 0), 480000), 240000U);
    EXPECT_EQ(map.contiguousBefore(at(12, 5), 480000), 120000U);
    EXPECT_EQ(map.contiguousBefore(at(12, 5), 4800), 4800U);
    EXPECT_EQ(map.contiguousBefore(at(7, 0), 480000), 0U);
    EXPECT_TRUE(map.covers(at(2, 5), at(4, 5)));
    EXPECT_FALSE(map.covers(at(4, 5), at(10, 5)));

    FileTime start = 0;
    FileTime end = 0;
    ASSERT_TRUE(map.recordingAt(at(4, 0), start, end));
    EXPECT_EQ(start, at(0, 0));
    EXPECT_EQ(end, at(5, 0));
    EXPECT_FALSE(map.recordingAt(at(7, 0), start, end));
    ASSERT_TRUE(map.recordingAt(at(12, 5), start, end));
    EXPECT_EQ(start, at(12, 0));
    EXPECT_EQ(end, at(13, 0));

    // A file gone since the map was made reads as zeros, not as what the buffer held.
    std::filesystem::remove(dir / "data.000/20260305_140010.wav");
    std::vector<int16_t> out(3 * kRecord, 7);
    EXPECT_EQ(map.read(at(9, 9), out.size(), out.data()), 0U);
    for (size_t i = 0; i < out.size(); i += kRecord / 2)
        EXPECT_EQ(out[i], 0) << "sample " << i;
}

// A file listed after one that starts later (a later data folder holding an earlier recording)
// keeps its overlap all the same: every list order gives the same time line.
TEST(AudioMap, TheFileThatStartsFirstKeepsTheOverlapWhateverTheListOrder)
{
    TempDir dir;
    testsupport::writeFile(dir / "data.000/20260305_140011.wav", formatWave(taggedSamples(4, 2)));
    testsupport::writeFile(dir / "data.001/20260305_140010.wav", formatWave(taggedSamples(3, 2)));
    const std::vector<std::vector<std::string>> orders = {
        {"data.000/20260305_140011.wav", "data.001/20260305_140010.wav"},
        {"data.001/20260305_140010.wav", "data.000/20260305_140011.wav"},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.front());
        structSession session;
        session.directory = dir.path();
        session.audioFiles = order;
        const AudioMap map(session);
        ASSERT_EQ(map.files().size(), 2U);
        // 14:00:10.0-12.0 from the earlier file, 12.0-13.0 the rest of the later one.
        std::vector<int16_t> out(30 * kRecord);
        EXPECT_EQ(map.read(at(10, 0), out.size(), out.data()), out.size());
        for (const auto& [record, tag] : std::vector<std::pair<size_t, int>>{{0, 3000}, {19, 3019}, {20, 4010}, {29, 4019}})
            EXPECT_EQ(out[record * kRecord], tag) << "record " << record;
    }
}

} // namespace
