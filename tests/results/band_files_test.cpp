/*
 * Checks BandFiles on three points: the per-band file names for octave and third-octave bands in
 * both naming modes, the whole text of one band's file, and that opening stops at the first file
 * it cannot create. Each test works in a fresh temporary directory. It opens, writes and closes,
 * then lists or reads what is on disk and compares it with the header block from expected_text.h.
 */
#include <gtest/gtest.h>

#include "platform/console.h"
#include "support/console_capture.h"
#include "results/band_files.h"
#include "support/test_support.h"
#include "tests/results/expected_text.h"

namespace {

using testsupport::TempDir;


// error and lpeak are set only to show that band rows leave them out. The eight percentile values
// match the eight percentiles of expected::headerInfo.
structIntervalResult bandRow()
{
    structIntervalResult r;
    r.time = {2026, 3, 5, 22, 15, 7};
    r.leq = 44.44F;
    r.lmax = 58.96F;
    r.percentileValues = {58.0F, 55.0F, 52.0F, 48.0F, 44.0F, 40.0F, 38.0F, 35.0F};
    r.lmin = 33.33F;
    r.temperature = 21.5F;
    r.battery = 15.0F;
    r.overload = 1;
    r.error = 1;        // band rows never carry the marker
    r.lpeak = 80.0F;    // nor the peak level
    return r;
}

TEST(BandFilesTest, FileNamesOfBothBandSets)
{
    struct Case {
        BandSet bands;
        bool bin;
        uint32_t interval;
        std::vector<std::string> someFiles;
        size_t count;
    };
    // Non-bin files are named session_band.csv. Bin files sit in a session directory, named by
    // band set, band, weighting, interval and time weighting, and an interval of 0 appears as 60.
    // Octave opens 12 files, third octave 36.
    const Case cases[] = {
        {BandSet::Octave, false, 15, {"Night 1_8Hz.csv", "Night 1_31.5Hz.csv", "Night 1_1kHz.csv", "Night 1_16kHz.csv"}, 12},
        {BandSet::ThirdOctave, true, 15, {"Night 1/3OCT6.3Hz_A_15_F.csv", "Night 1/3OCT1.25kHz_A_15_F.csv",
                        "Night 1/3OCT20kHz_A_15_F.csv"}, 36},
        {BandSet::Octave, true, 0, {"Night 1/1OCT8Hz_A_60_F.csv", "Night 1/1OCT16kHz_A_60_F.csv"}, 12},
    };
    for (const auto& c : cases) {
        TempDir dir;
        BandFiles bandFiles(c.bands);
        ASSERT_TRUE(bandFiles.open({dir.path() + "/", "Night 1", c.bin}, FrequencyWeighting::A, c.interval, TimeWeighting::F).isOk());
        bandFiles.close();
        const auto files = testsupport::listFilesRecursive(dir.path());
        EXPECT_EQ(files.size(), c.count);
        for (const auto& name : c.someFiles)
            EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    }
}

TEST(BandFilesTest, WholeFileOfOneBand)
{
    TempDir dir;
    BandFiles files(BandSet::Octave);
    ASSERT_TRUE(files.open({dir.path() + "/", "Night 1", false}, FrequencyWeighting::A, 15, TimeWeighting::F).isOk());
    ASSERT_TRUE(files.writeHeaders(expected::headerInfo()));
    // Band index 7 is the 1 kHz file, counting 8 Hz as 0. Index 12 is past the last octave band,
    // so that row is refused.
    ASSERT_TRUE(files.writeRow(bandRow(), 7));
    EXPECT_FALSE(files.writeRow(bandRow(), 12));   // no such band
    files.close();
    expected::HeaderValues v;
    v.titleLine = "Halvard -  Type 1 Environmental Noise Logger - 1kHz Octave Band Results";
    const std::string text = testsupport::readFile(dir / "Night 1_1kHz.csv");
    const std::string columns = "\"Date\",\"Time\",\"Leq\",\"Lmax\",\"L1\",\"L5\",\"L10\",\"L25\",\"L50\","
                                "\"L75\",\"L90\",\"L99\",\"Lmin\",\"Temp\",\"Battery\",\"Overload\"\r\n";
    // Levels print with one decimal (44.44 as 44.4, 58.96 as 59.0), and the time keeps its
    // seconds. The row's last field stays empty.
    EXPECT_EQ(text, expected::header(v) + columns +
                        "\"05/03/2026\",\"22:15:07\",\"44.4\",\"59.0\",\"58.0\",\"55.0\",\"52.0\",\"48.0\",\"44.0\","
                        "\"40.0\",\"38.0\",\"35.0\",\"33.3\",\"21.5\",\"15.0\",\"1\",\r\n");
    // Every other band has its own title and no row.
    v.titleLine = "Halvard -  Type 1 Environmental Noise Logger - 8Hz Octave Band Results";
    EXPECT_EQ(testsupport::readFile(dir / "Night 1_8Hz.csv"), expected::header(v) + columns);
}

TEST(BandFilesTest, CreationStopsAtTheFirstFailure)
{
    TempDir dir;
    BandFiles files(BandSet::Octave);
    // Band 3 is the 63 Hz file. open reports that path with the system's reason and stops, so
    // afterwards only the files of bands 0 to 2 exist, and the blocking directory is not listed.
    testsupport::makeDirectories(dir / "Night 1_63Hz.csv");   // a directory in the way of band 3
    beginConsoleCapture();
    EXPECT_FALSE(files.open({dir.path() + "/", "Night 1", false}, FrequencyWeighting::A, 15, TimeWeighting::F).isOk());
    EXPECT_EQ(endConsoleCapture(), "Unable to open " + dir.path() + "/Night 1_63Hz.csv : Is a directory\r\n");
    files.close();
    EXPECT_EQ(testsupport::listFilesRecursive(dir.path()),
              (std::vector<std::string>{"Night 1_16Hz.csv", "Night 1_31.5Hz.csv", "Night 1_8Hz.csv"}));
}

} // namespace
