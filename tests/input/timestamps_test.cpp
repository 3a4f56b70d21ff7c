#include <gtest/gtest.h>

#include "input/level_file.h"
#include "input/timestamps.h"
#include "input_fixtures.h"
#include "platform/console.h"
#include "support/console_capture.h"

namespace {

using testsupport::TempDir;

class TimestampsTest : public ::testing::Test {
protected:
    // The line announceAudioFile prints for the entry, placed by the start time rule.
    std::string announce(const std::string& entry, uint64_t seconds, bool expected = true)
    {
        beginConsoleCapture();
        FileTime start = 0;
        const bool named = times_.audioFileStartTime(entry, seconds, start);
        EXPECT_EQ(named, expected) << entry;
        if (named)
            times_.announceAudioFile(entry, start, start + seconds * kTicksPerSecond);
        return endConsoleCapture();
    }

    AudioTimes times_;
};

// Feeds records every tenth from minute:second.tenth on; returns the next expected time.
void feed(RecordClock& clock, unsigned& minute, unsigned& second, unsigned& tenth, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        clock.checkRecordContinuity(static_cast<uint16_t>(minute), static_cast<uint16_t>(second),
                                    static_cast<uint16_t>(tenth));
        if (++tenth == 10) {
            tenth = 0;
            if (++second == 60) {
                second = 0;
                minute = (minute + 1) % 60;
            }
        }
    }
}

TEST_F(TimestampsTest, AudioStartAndEndFromTheFileName)
{
    struct Case {
        const char* entry;
        uint32_t preRecord;
        const char* line;
    };
    const Case cases[] = {
        {"data.000/20180906_143000.wav", 0,
         "20180906_143000.wav - 2018-09-06 14:30:00.00 -> 2018-09-06 14:40:00.00\r\n"},
        {"data.000/20180906_143000.wav", 10,
         "20180906_143000.wav - 2018-09-06 14:29:50.00 -> 2018-09-06 14:39:50.00\r\n"},
        // The name is what follows the last '/', whatever the data sub-directory is called.
        {"data/20180906_143000.WAV", 0, "20180906_143000.WAV - 2018-09-06 14:30:00.00 -> 2018-09-06 14:40:00.00\r\n"},
        {"data.0001/20180906_143000.wav", 0,
         "20180906_143000.wav - 2018-09-06 14:30:00.00 -> 2018-09-06 14:40:00.00\r\n"},
        // Times below 60 split like any other: 000030 is 00:00:30.
        {"data.000/20180906_000030.wav", 0,
         "20180906_000030.wav - 2018-09-06 00:00:30.00 -> 2018-09-06 00:10:30.00\r\n"},
        {"data.000/20181231_235500.wav", 0,
         "20181231_235500.wav - 2018-12-31 23:55:00.00 -> 2019-01-01 00:05:00.00\r\n"},
    };
    for (const auto& c : cases) {
        times_ = AudioTimes(c.preRecord);
        EXPECT_EQ(announce(c.entry, 600), c.line);
    }
}

TEST_F(TimestampsTest, UnreadableNamesAreRefusedWithoutTrace)
{
    const char* names[] = {
        "data.000/20181306_143000.wav",    // month 13
        "data.000/20180230_143000.wav",    // 30 February
        "data.000/20180906_250000.wav",    // hour 25
        "data.000/20180906_146000.wav",    // minute 60
        "data.000/20180906-143000.wav",    // '-' after the date
        "data.000/20180906_143000-1.wav",  // '-' after the time
        "data.000/recording.wav",
        "data.000/20180906",
        "data.000/",
    };
    for (const char* name : names)
        EXPECT_EQ(announce(name, 600, false), "") << name;
    FileTime start = 0;
    // A pre-record longer than the time since 1601 cannot be taken off.
    times_ = AudioTimes(10);
    EXPECT_FALSE(times_.audioFileStartTime("data.000/16010101_000005.wav", 1, start));
}

TEST_F(TimestampsTest, ContinuationFilesFollowTheirRecording)
{
    announce("data.000/20180906_143000.wav", 600);
    EXPECT_EQ(announce("data.000/20180906_143000_1.wav", 300),
              "20180906_143000_1.wav - 2018-09-06 14:40:00.00 -> 2018-09-06 14:45:00.00\r\n");
    EXPECT_EQ(announce("data.000/20180906_143000_2.wav", 60),
              "20180906_143000_2.wav - 2018-09-06 14:45:00.00 -> 2018-09-06 14:46:00.00\r\n");
    // A new recording starts its own count.
    announce("data.000/20180906_150000.wav", 10);
    EXPECT_EQ(announce("data.000/20180906_150000_1.wav", 10),
              "20180906_150000_1.wav - 2018-09-06 15:00:10.00 -> 2018-09-06 15:00:20.00\r\n");
}

TEST_F(TimestampsTest, TriggerRangeIsEnteredAfterTheStartAndLeftAfterTheEnd)
{
    TempDir dir;
    testsupport::writeFile(dir / "h.csv", inputfixtures::levelHeader(6, 9, 2018, 14));
    LevelReader levels;
    ASSERT_TRUE(levels.open(dir / "h.csv"));
    const structLevelFileHeader& h = levels.header();
    announce("data.000/20180906_143000.wav", 600);
    struct Step {
        uint16_t minute, second, tenth;
        bool inRange;
    };
    const Step steps[] = {
        {29, 59, 9, false}, {30, 0, 0, false}, {30, 0, 1, true},  {35, 0, 0, true},
        {40, 0, 0, true},   {40, 0, 1, false}, {40, 0, 2, false},
    };
    for (const auto& s : steps)
        EXPECT_EQ(times_.isRecordInAudioRange(h, s.minute, s.second, s.tenth), s.inRange)
            << s.minute << ":" << s.second << "." << s.tenth;
    // Once inside, only the end counts; a new file clears the flag again.
    announce("data.000/20180906_144500.wav", 60);
    EXPECT_FALSE(times_.isRecordInAudioRange(h, 45, 0, 0));
    EXPECT_TRUE(times_.isRecordInAudioRange(h, 45, 0, 1));
    EXPECT_TRUE(times_.isRecordInAudioRange(h, 44, 0, 0));
    // A time that is not a calendar time is outside and clears the flag.
    EXPECT_FALSE(times_.isRecordInAudioRange(h, 61, 0, 0));
    EXPECT_FALSE(times_.isRecordInAudioRange(h, 44, 0, 0));
}

TEST_F(TimestampsTest, RecordClockNoticesGapsOnceAndFollowsTheRecords)
{
    RecordClock clock;
    unsigned m = 59, s = 50, t = 0;
    feed(clock, m, s, t, 200);   // across the hour: no gap
    EXPECT_FALSE(clock.takeRecordGap());

    t = (t + 1) % 10;     // one record missing
    feed(clock, m, s, t, 5);
    EXPECT_TRUE(clock.takeRecordGap());
    EXPECT_FALSE(clock.takeRecordGap());

    // Two gaps in one interval: flagged once, and the clock follows the second gap too, so the
    // next interval without a hole is clean.
    s = (s + 3) % 60;
    feed(clock, m, s, t, 5);
    s = (s + 3) % 60;
    feed(clock, m, s, t, 5);
    EXPECT_TRUE(clock.takeRecordGap());
    feed(clock, m, s, t, 50);
    EXPECT_FALSE(clock.takeRecordGap());
}


} // namespace
