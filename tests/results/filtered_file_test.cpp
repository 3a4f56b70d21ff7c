/*
 * Checks FilteredFile in two ways. It checks how the file name follows the filter kind, its edges,
 * the naming mode and the interval, and it checks the whole text written for one band-pass row
 * with its Lpeak column. aux builds the filter settings each case varies, and the header block
 * comes from expected_text.h.
 */
#include <gtest/gtest.h>

#include "results/filtered_file.h"
#include "support/test_support.h"
#include "tests/results/expected_text.h"

namespace {

using testsupport::TempDir;

structAuxSettings aux(FilterType type, float first, float second)
{
    structAuxSettings a;
    a.frequencyWeighting = FrequencyWeighting::A;
    a.timeWeighting = TimeWeighting::F;
    a.filterType = type;
    a.edges[0] = first;
    a.edges[1] = second;
    return a;
}

TEST(FilteredFileTest, FileNames)
{
    struct Case {
        structAuxSettings settings;
        bool bin;
        uint32_t interval;
        const char* file;
    };
    // Non-bin names carry only the filter kind. Bin names add the edges cut to whole hertz (250.9
    // as 250), with a second edge of 0 for low- and high-pass whatever was set. All-pass gets 0
    // for both edges, and an interval of 0 appears as 60.
    const Case cases[] = {
        {aux(FilterType::LowPass, 1122.0F, 0.0F), false, 15, "Night 1_LPF.csv"},
        {aux(FilterType::BandPass, 250.9F, 800.0F), true, 15, "Night 1/BPF-250-800_A_15_F.csv"},
        {aux(FilterType::BandStop, 63.0F, 125.0F), true, 0, "Night 1/BSF-63-125_A_60_F.csv"},
        {aux(FilterType::LowPass, 1122.7F, 800.0F), true, 15, "Night 1/LPF-1122-0_A_15_F.csv"},   // stale second edge
        {aux(FilterType::HighPass, 40.0F, 800.0F), true, 15, "Night 1/HPF-40-0_A_15_F.csv"},
        {aux(FilterType::AllPass, 250.0F, 800.0F), true, 15, "Night 1/APF-0-0_A_15_F.csv"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        FilteredFile file;
        ASSERT_TRUE(file.open({dir.path() + "/", "Night 1", c.bin}, c.settings, c.interval).isOk()) << c.file;
        file.close();
        EXPECT_EQ(testsupport::listFilesRecursive(dir.path()), std::vector<std::string>{c.file});
    }
}

TEST(FilteredFileTest, WholeFileHasTheLpeakColumn)
{
    TempDir dir;
    structAuxSettings settings = aux(FilterType::BandPass, 250.0F, 800.0F);
    settings.frequencyWeighting = FrequencyWeighting::C;
    settings.timeWeighting = TimeWeighting::S;
    structHeaderInfo info = expected::headerInfo();
    info.percentiles = {10.0F, 90.0F};
    FilteredFile file;
    ASSERT_TRUE(file.open({dir.path() + "/", "Night 1", false}, settings, 15).isOk());
    ASSERT_TRUE(file.writeHeader(info, settings));
    structIntervalResult r;
    // Only hours and minutes are printed, so 22:15:30 appears as 22:15.
    r.time = {2026, 3, 5, 22, 15, 30};   // the second is not printed
    r.leq = 50.0F;
    r.lmax = 60.0F;
    r.percentileValues = {55.55F, 45.0F};
    r.lmin = 40.0F;
    r.lpeak = 75.25F;
    r.temperature = -3.5F;
    r.battery = 14.2F;
    ASSERT_TRUE(file.writeRow(r));
    file.close();
    // After close, a row counts as written with no file to write to, while a header is refused.
    EXPECT_TRUE(file.writeRow(r));               // no file: nothing to write
    EXPECT_FALSE(file.writeHeader(info, settings));
    expected::HeaderValues v;
    v.titleLine = "Halvard -  Type 1 Environmental Noise Logger - BPF Results";
    v.frequencyWeighting = "C-Weighted";
    v.timeAveraging = "Slow";
    // The weighting and averaging lines come from the filter settings (C and Slow), not from the
    // header info's A. 55.55 and 75.25 print as 55.5 and 75.2.
    EXPECT_EQ(testsupport::readFile(dir / "Night 1_BPF.csv"),
              expected::header(v) +
                  "\"Date\",\"Time\",\"Leq\",\"Lmax\",\"L10\",\"L90\",\"Lmin\",\"Lpeak\",\"Temp\",\"Battery\","
                  "\"Overload\"\r\n"
                  "\"05/03/2026\",\"22:15\",\"50.0\",\"60.0\",\"55.5\",\"45.0\",\"40.0\",\"75.2\",\"-3.5\",\"14.2\","
                  "\"0\",\r\n");
}

} // namespace
