/*
 * Tests the session information reader and its two number parsers. Each information-file case
 * writes text to session.inf in a fresh temporary directory through readText, reads it back with
 * readSessionInformation, and checks either the session fields or the 0/1 result. The number cases
 * call parseUnsigned and parseDecimal directly on a begin/end range and check the value, where
 * reading stopped, the error mark and, for unsigned, whether any digit was seen. Console capture
 * checks what the reader prints for missing, unreadable and malformed files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include "input/information_file.h"
#include "input_fixtures.h"
#include "platform/console.h"
#include "support/console_capture.h"

namespace {

using namespace std::string_literals;
using testsupport::TempDir;

// Reads text as the information file of a fresh session directory.
int readText(const TempDir& dir, const std::string& text, structSession& session)
{
    testsupport::writeFile(dir / "session.inf", text);
    // The session is reset first so fields from an earlier case cannot leak in, because many cases
    // compare against the zero defaults.
    session = structSession();
    // A trailing slash is added here. MissingAndUnreadableFiles and the enumeration test pass the
    // path without one, so the reader is expected to work either way.
    session.directory = dir.path() + "/";
    // The reader's result is returned unchanged; callers expect 1 for a file that read and 0 for a
    // malformed one.
    return readSessionInformation(session);
}

TEST(NumberReaderTest, UnsignedReadsDigitsAndMarksAFollowingMinus)
{
    struct Case {
        const char* text;
        uint32_t value;
        size_t stop;
        bool errorMark;
        bool anyDigit;
    };
    // A minus right after digits sets errorMark and stops before it ("12-" stops at 2). A leading
    // minus ("-5") stops at 0 with no digit. Text one past the 32-bit maximum comes back as 0 even
    // though all ten digits are consumed and anyDigit is set.
    const Case cases[] = {
        {"123abc", 123, 3, false, true}, {"", 0, 0, false, false},        {"x1", 0, 0, false, false},
        {"12-", 12, 2, true, true},      {"-5", 0, 0, true, false},        {"0042,", 42, 4, false, true},
        {"4294967295", 4294967295U, 10, false, true}, {"4294967296", 0, 10, false, true},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        const structUnsignedRead r = parseUnsigned(text.data(), text.data() + text.size());
        EXPECT_EQ(r.value, c.value) << c.text;
        // stop is a pointer into the text, so subtracting the start gives the number of characters
        // consumed.
        EXPECT_EQ(static_cast<size_t>(r.stop - text.data()), c.stop) << c.text;
        EXPECT_EQ(r.errorMark, c.errorMark) << c.text;
        EXPECT_EQ(r.anyDigit, c.anyDigit) << c.text;
    }
    // The end bound is respected even when digits follow it.
    const char digits[] = "98765";
    // Only "98" lies inside the range, so the digits after the end bound must not be read.
    EXPECT_EQ(parseUnsigned(digits, digits + 2).value, 98U);
}

TEST(NumberReaderTest, DecimalAccumulatesInSinglePrecision)
{
    struct Case {
        const char* text;
        float value;
        size_t stop;
        bool errorMark;
    };
    // Expected values are built the way the logger's readers build them, in float.
    const Case cases[] = {
        {"45.2,", 45.0f + 2.0f * 0.1f, 4, false},
        {"-1.25", -(1.0f) - 2.0f * 0.1f - 5.0f * (0.1f * 0.1f), 5, false},
        {"7", 7.0f, 1, false},
        {"5-", 5.0f, 1, true},
        {"5.5-", 5.5f, 3, false},
        {"12.", 12.0f, 3, false},
        {"abc", 0.0f, 0, false},
    };
    // "5-" marks the minus, but "5.5-" does not, so only a minus right after the integer part is
    // marked. "12." consumes the point (stop 3), and "45.2," stops at the comma.
    for (const auto& c : cases) {
        const std::string text = c.text;
        const structDecimalRead r = parseDecimal(text.data(), text.data() + text.size());
        // Exact equality is used rather than a tolerance, because each expected value is built
        // with the same float steps the parser uses.
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(r.stop - text.data()), c.stop) << c.text;
        EXPECT_EQ(r.errorMark, c.errorMark) << c.text;
    }
}

TEST(InformationFileTest, ReadsEveryKeyWithLfAndCrlfEnds)
{
    // The whole file is read twice, once with LF and once with CRLF endings, and every field must
    // match both times.
    for (const std::string end : {"\n", "\r\n"}) {
        TempDir dir;
        structSession s;
        const std::string text = "SESSION NAME: Quarry North" + end + "SESSION START: 31/12/2018 23:59:58" + end +
                                 "SESSION END: 06/09/2019 07:08:51" + end + "tweight: 125" + end +
                                 "CALIBRATION: 1.25" + end + "RANGE MULTIPLIER: 3.5" + end + "TRIG SETTING: on" +
                                 end + "TRIG PRE REC LENGTH: 10" + end + "TRIG TYPE: Level" + end;
        // end.size() is 1 or 2 and tells which line ending failed.
        ASSERT_EQ(readText(dir, text, s), 1) << "end " << end.size();
        EXPECT_EQ(s.name, "Quarry North");
        EXPECT_EQ(s.startTime.year, 2018);
        EXPECT_EQ(s.startTime.month, 12);
        EXPECT_EQ(s.startTime.day, 31);
        EXPECT_EQ(s.startTime.hour, 23);
        EXPECT_EQ(s.startTime.minute, 59);
        EXPECT_EQ(s.startTime.second, 58);
        // The date text carries no weekday or milliseconds, so both must stay at zero.
        EXPECT_EQ(s.startTime.dayOfWeek, 0);
        EXPECT_EQ(s.startTime.milliseconds, 0);
        EXPECT_EQ(s.endTime.day, 6);
        EXPECT_EQ(s.endTime.month, 9);
        EXPECT_EQ(s.endTime.year, 2019);
        EXPECT_EQ(s.endTime.hour, 7);
        EXPECT_EQ(s.endTime.minute, 8);
        EXPECT_EQ(s.endTime.second, 51);
        // The key is written "tweight" in lower case, so key matching ignores case. A value of 125
        // stays 125, while SingleKeyQuirks shows that 1 becomes 1000.
        EXPECT_EQ(s.timeWeightingMs, 125U);
        EXPECT_FLOAT_EQ(s.calibration, 1.25f);
        EXPECT_FLOAT_EQ(s.rangeMultiplier, 3.5f);
        EXPECT_TRUE(s.triggerOn);
        // The pre-record length survives here because TRIG TYPE is Level.
        EXPECT_EQ(s.preRecordSeconds, 10U);
        EXPECT_EQ(s.directory, dir.path() + "/");
    }
}

TEST(InformationFileTest, SingleKeyQuirks)
{
    struct Case {
        const char* text;
        uint32_t timeWeightingMs;
        float calibration;
        float rangeMultiplier;
        bool triggerOn;
        uint32_t preRecordSeconds;
    };
    // Reading the cases: a TWEIGHT of 1 becomes 1000, while 0 and 125 are kept. The pre-record
    // length is kept only when TRIG TYPE is Level, whichever of the two lines comes first. An
    // empty file or a file of unknown keys still reads as 1.
    const Case cases[] = {
        {"TWEIGHT: 125\r\n", 125, 0, 0, 0, 0},
        {"TWEIGHT: 1\r\n", 1000, 0, 0, 0, 0},
        {"TWEIGHT: 0\r\n", 0, 0, 0, 0, 0},
        {"Tweight Setting: 1\r\n", 1000, 0, 0, 0, 0},            // the key only has to begin with it
        {"CALIBRATION: -1.25\r\n", 0, -1.25f, 0, 0, 0},          // the sign is kept
        {"CALIBRATION: -6\r\n", 0, -6.0f, 0, 0, 0},
        {"CALIBRATION: - 6\r\n", 0, 6.0f, 0, 0, 0},              // only a sign right before the digit
        {"RANGE MULTIPLIER: -2.5\r\n", 0, 0, 2.5f, 0, 0},        // other numbers stay sign-blind
        {"TRIG SETTING: ON\r\n", 0, 0, 0, 1, 0},
        {"TRIG SETTING: OFF\r\n", 0, 0, 0, 0, 0},
        {"TRIG TYPE: Time\r\nTRIG PRE REC LENGTH: 10\r\n", 0, 0, 0, 0, 0},
        {"TRIG PRE REC LENGTH: 10\r\nTRIG TYPE: TIME of day\r\n", 0, 0, 0, 0, 0},
        {"TRIG PRE REC LENGTH: 10\r\nTRIG TYPE: Level\r\n", 0, 0, 0, 0, 10},
        {"FIRMWARE: 2.1\r\nLOCATION: pit\r\n", 0, 0, 0, 0, 0},   // unknown keys only
        {"", 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        structSession s;
        ASSERT_EQ(readText(dir, c.text, s), 1) << c.text;
        EXPECT_EQ(s.timeWeightingMs, c.timeWeightingMs) << c.text;
        EXPECT_EQ(s.calibration, c.calibration) << c.text;
        EXPECT_EQ(s.rangeMultiplier, c.rangeMultiplier) << c.text;
        EXPECT_EQ(s.triggerOn, c.triggerOn) << c.text;
        EXPECT_EQ(s.preRecordSeconds, c.preRecordSeconds) << c.text;
        // No case has a SESSION NAME line, so the name must stay empty.
        EXPECT_EQ(s.name, "") << c.text;
    }
}

TEST(InformationFileTest, MinusSixDecibelCalibrationGivesHalfTheGain)
{
    TempDir dir;
    structSession s;
    ASSERT_EQ(readText(dir, "CALIBRATION: -6.0\r\n", s), 1);
    // A calibration in decibels gives a gain of 10^(-6/20), about 0.5012, which lies within 0.0005
    // of 0.501. This confirms the minus sign reached the value.
    EXPECT_NEAR(std::pow(10.0, static_cast<double>(s.calibration) / 20.0), 0.501, 0.0005);
}

TEST(InformationFileTest, SessionNameTexts)
{
    struct Case {
        std::string text;
        std::string name;
    };
    // A 79-character name is kept whole, while 80 characters is rejected in
    // MalformedFilesAreRejected. An embedded NUL ends the name at "ab".
    const Case cases[] = {
        {"SESSION NAME: Site A\r\n", "Site A"},
        {"SESSION NAME: Site A\n", "Site A"},
        {"SESSION NAME: Site A", "Site A"},             // no line end at the end of the file
        {"SESSION NAME: A\rB\r\n", "A\rB"},              // only CR before LF is dropped
        {"SESSION NAME:\r\n", ""},
        {"SESSION NAME:", ""},
        {"SESSION NAME: " + std::string(79, 'n') + "\r\n", std::string(79, 'n')},
        {"SESSION NAME: ab\0cd\r\n"s, "ab"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        structSession s;
        ASSERT_EQ(readText(dir, c.text, s), 1) << c.text;
        EXPECT_EQ(s.name, c.name) << c.text;
    }
}

TEST(InformationFileTest, MalformedFilesAreRejected)
{
    // Each entry breaks one rule. The bound pairs are an 80-character name against 79 accepted,
    // and a 50-character key against 49 accepted.
    const std::string cases[] = {
        "SESSION NAME: " + std::string(80, 'n') + "\r\n",      // name of 80 characters
        "TWEIGHT: fast\r\n",                                     // number line without a digit
        "CALIBRATION: \r\n",
        "SESSION START: 05/03/2026 14:00\r\n",                   // five numbers
        "SESSION END: 05-03-2026 14:00:00\r\n",                  // '-' separator
        "SESSION START: 05/03/2026  14:00:00\r\n",               // two separators
        "SESSION NAME Site\r\n",                                 // text key without ':'
        "TRIG SETTING ON\r\n",
        std::string(50, 'K') + ": 1\r\n",                        // key of 50 characters
        "TWEIGHT: 1-\r\n",                                       // '-' after a number
    };
    for (const auto& text : cases) {
        TempDir dir;
        structSession s;
        // Each bad line sits between two good ones, so a 0 result comes from that line alone and
        // not from an empty or unreadable file.
        EXPECT_EQ(readText(dir, "SESSION NAME: ok\r\n" + text + "TWEIGHT: 1\r\n", s), 0) << text;
    }
    // A key of 49 characters is still a key.
    TempDir dir;
    structSession s;
    // This pins the key length bound: 49 characters is accepted and 50 is rejected.
    EXPECT_EQ(readText(dir, std::string(49, 'K') + ": 1\r\n", s), 1);
}

TEST(InformationFileTest, LongLinesAreReadInPiecesOf259)
{
    TempDir dir;
    structSession s;
    // The second piece of the long line begins with a key of its own.
    std::string note = "NOTE: ";
    // "NOTE: " plus 253 'x' makes exactly 259 characters with no line end, so "TWEIGHT: 1" follows
    // on the same text line. The reader takes the first 259 bytes as one piece and the rest as a
    // new line, so TWEIGHT parses to 1000.
    note += std::string(259 - note.size(), 'x');
    ASSERT_EQ(readText(dir, note + "TWEIGHT: 1\r\n", s), 1);
    EXPECT_EQ(s.timeWeightingMs, 1000U);
}

TEST(InformationFileTest, MissingAndUnreadableFiles)
{
    TempDir dir;
    structSession s;
    s.directory = dir.path();
    beginConsoleCapture();
    // A directory without any .inf entry returns false and prints nothing.
    EXPECT_FALSE(readSessionInformation(s));   // no *.inf: quiet
    EXPECT_EQ(endConsoleCapture(), "");
    // A dangling symlink named a.inf is found as an information file, but opening it fails. The
    // message carries the system's error text for a missing target.
    ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "a.inf").c_str()), 0);
    beginConsoleCapture();
    EXPECT_FALSE(readSessionInformation(s));
    EXPECT_EQ(endConsoleCapture(), "Error opening session INF file - No such file or directory\r\n");
}

TEST(InformationFileTest, FirstInformationFileInEnumerationOrderIsUsed)
{
    TempDir dir;
    testsupport::writeFile(dir / "b.inf", "SESSION NAME: second\r\n");
    testsupport::writeFile(dir / "A.INF", "SESSION NAME: first\r\n");
    // A directory whose name ends in .inf must be passed over rather than opened.
    testsupport::makeDirectories(dir / "0.inf");   // a directory is not an information file
    structSession s;
    s.directory = dir.path();
    ASSERT_TRUE(readSessionInformation(s));
    // A.INF is chosen, so the upper-case extension matches as well.
    EXPECT_EQ(s.name, "first");
}

} // namespace
