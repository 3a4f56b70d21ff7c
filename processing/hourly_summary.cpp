#include "processing/hourly_summary.h"

#include <algorithm>
#include <vector>

#include "processing/processing_setup.h"
#include "sonalib/dsp.h"
#include "sonalib/fweight.h"
#include "sonalib/tweight.h"

namespace {

// Run thread only.
struct structHourlyState {
    std::string outputDirectory;
    float gain = 1.0F;
    float rangeMultiplier = 1.0F;
    Sonalib::FWeight weightA{48000};
    Sonalib::FWeight weightC{48000};
    Sonalib::TWeight timeA{Sonalib::TWeight::F, 48000, 48000};
    Sonalib::TWeight timeC{Sonalib::TWeight::F, 48000, 48000};
    std::vector<structHourlyFileHeader> headers;
    std::vector<structHourlyRow> rows;        // rows of the hour being gathered
    uint32_t rowsHeader = 0;                  // header of the level file of the first row
};

structHourlyState gHourly;
bool (*gKeepHour)(const structHourlyFileHeader&) = nullptr;

bool sameHour(const structHourlyRow& a, const structHourlyRow& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour;
}

void saveRows()
{
    if (gHourly.rows.empty())
        return;
    structHourlyFileHeader header = gHourly.headers.at(gHourly.rowsHeader);
    // The file is named after the hour its rows belong to.
    header.year = gHourly.rows.front().year;
    header.month = gHourly.rows.front().month;
    header.day = gHourly.rows.front().day;
    header.hour = gHourly.rows.front().hour;
    if (gKeepHour == nullptr || gKeepHour(header))
        saveHourlySummary(gHourly.outputDirectory, header, gHourly.rows);
    gHourly.rows.clear();
}

void appendRow(const structHourlyRow& row, uint32_t levelFile)
{
    if (!gHourly.rows.empty() && !sameHour(gHourly.rows.back(), row))
        saveRows();
    if (gHourly.rows.empty())
        gHourly.rowsHeader = levelFile;
    gHourly.rows.push_back(row);
}

} // namespace

void initialiseHourlySummary(const std::string& outputDirectory, float calibrationDb, float rangeMultiplier)
{
    gHourly.outputDirectory = outputDirectory;
    gHourly.gain = calibrationGain(calibrationDb);
    gHourly.rangeMultiplier = rangeMultiplier;
    gHourly.weightA.init(Sonalib::FWeight::A, 48000);
    gHourly.weightC.init(Sonalib::FWeight::C, 48000);
    gHourly.weightA.reset();
    gHourly.weightC.reset();
    gHourly.timeA.reset();
    gHourly.timeC.reset();
    gHourly.headers.clear();
    gHourly.rows.clear();
}

uint32_t registerLevelFileHeader(const structHourlyFileHeader& header)
{
    gHourly.headers.push_back(header);
    return static_cast<uint32_t>(gHourly.headers.size() - 1);
}

void computeHourlyRows(const structThrdParam& item, bool audioRead)
{
    // A failed read gives no rows: zeros are not the logger's levels.
    if (!audioRead || item.records.size() != item.recordFlags.size() || gHourly.headers.empty())
        return;
    const uint64_t records = item.recordFlags.size();
    const size_t pieceSamples = static_cast<size_t>(std::min(records, kRecordsPerChunk) * kSamplesPerRecord);
    std::vector<float> x(pieceSamples);
    std::vector<double> a(pieceSamples);
    std::vector<double> c(pieceSamples);
    constexpr double kInverseRecord = 1.0 / static_cast<double>(kSamplesPerRecord);

    for (uint64_t first = 0; first < records; first += kRecordsPerChunk) {
        const uint64_t count = std::min(kRecordsPerChunk, records - first);
        const unsigned n = static_cast<unsigned>(count * kSamplesPerRecord);
        const int16_t* samples = item.samples.data() + first * kSamplesPerRecord;
        const float scale = gHourly.rangeMultiplier;
        for (unsigned i = 0; i < n; ++i)
            x[i] = static_cast<float>(samples[i]) * scale * gHourly.gain;
        gHourly.weightA.process(x.data(), a.data(), n);
        gHourly.weightC.process(x.data(), c.data(), n);
        for (unsigned i = 0; i < n; ++i) {
            a[i] *= a[i];
            c[i] *= c[i];
        }
        for (uint64_t r = 0; r < count; ++r) {
            double* ra = a.data() + r * kSamplesPerRecord;
            double* rc = c.data() + r * kSamplesPerRecord;
            double sumA = 0.0;
            double sumC = 0.0;
            for (uint64_t i = 0; i < kSamplesPerRecord; ++i) {
                sumA += ra[i];
                sumC += rc[i];
            }
            gHourly.timeA.process(ra, static_cast<unsigned>(kSamplesPerRecord));
            gHourly.timeC.process(rc, static_cast<unsigned>(kSamplesPerRecord));
            const auto& info = item.records[first + r];
            structHourlyRow row;
            row.year = info.time.year;
            row.month = info.time.month;
            row.day = info.time.day;
            row.hour = info.time.hour;
            row.minute = info.time.minute;
            row.second = info.time.second;
            row.tenth = info.time.milliseconds;
            row.splA = Sonalib::Dsp::powerToDb(ra[kSamplesPerRecord - 1]);
            row.splC = Sonalib::Dsp::powerToDb(rc[kSamplesPerRecord - 1]);
            row.leqA = Sonalib::Dsp::powerToDb(sumA * kInverseRecord);
            row.leqC = Sonalib::Dsp::powerToDb(sumC * kInverseRecord);
            row.signalCondition = item.error != 0 ? 3U : static_cast<uint32_t>(item.recordFlags[first + r]);
            row.battery = info.battery;
            appendRow(row, info.levelFile);
        }
    }
}

void finishHourlySummary()
{
    saveRows();
}

void setHourlyFileFilter(bool (*keep)(const structHourlyFileHeader& header))
{
    gKeepHour = keep;
}
