#include "processing/hourly_summary.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "processing/processing_setup.h"
#include "sonalib/dsp.h"
#include "sonalib/fweight.h"
#include "sonalib/tweight.h"

namespace {

// The warm-up of broadband detectors where less than length of recorded audio precedes a piece:
// that audio (before, may be empty), and before it the start of the recorded sound (before, then
// the piece's samples) reversed in time, reflected back and forth when shorter, so the sound just
// before the first sample is the sound of the first moments. A loop of the start would put the
// sound of seconds later there, which an F detector still shows in the first records.
std::vector<int16_t> reversedStart(const std::vector<int16_t>& before, const std::vector<int16_t>& samples,
                                   uint64_t length)
{
    const uint64_t n = before.size() + samples.size();
    if (n == 0)
        return {};
    auto sound = [&](uint64_t i) { return i < before.size() ? before[i] : samples[i - before.size()]; };
    const uint64_t mirrored = length > before.size() ? length - before.size() : 0;
    std::vector<int16_t> warmUp(static_cast<size_t>(mirrored));
    for (uint64_t k = 0; k < mirrored; ++k) {
        const uint64_t j = k % (2 * n);
        warmUp[mirrored - 1 - k] = sound(j < n ? j : 2 * n - 1 - j);
    }
    warmUp.insert(warmUp.end(), before.begin(), before.end());
    return warmUp;
}

bool sameHour(const structHourlyRow& a, const structHourlyRow& b)
{
    return a.time.year == b.time.year && a.time.month == b.time.month && a.time.day == b.time.day &&
           a.time.hour == b.time.hour;
}

} // namespace

// The logger's name "YYYYMMDD_HH.csv", unless another session keeps it: one before this one in the
// run's order that writes the same hour, or whose records the file of that name holds already
// (from this run or an earlier one). Then "<session>_YYYYMMDD_HH.csv", said once per session.
std::string HourlySummary::hourFilePath(const structHourlyFileHeader& header)
{
    const std::string loggerName = hourlyFileName(naming_.directory, header);
    if (!naming_.shared)
        return loggerName;
    std::string other = naming_.owner ? naming_.owner(header) : std::string();
    if (other.empty()) {
        std::string holder;
        if (!readHourlySessionName(loggerName, holder) || holder == header.sessionName)
            return loggerName;
        other = holder;
    }
    if (!namedAfterSession_)
        consolePrint("MSG: Hourly files of %s are named %s_YYYYMMDD_HH.csv - %s has the same hours\r\n",
                     naming_.sessionName.c_str(), naming_.sessionName.c_str(), other.c_str());
    namedAfterSession_ = true;
    return hourlyFileName(naming_.directory + naming_.sessionName + "_", header);
}

void HourlySummary::saveRows()
{
    if (rows_.empty())
        return;
    structHourlyFileHeader header = headers_.at(rowsHeader_);
    // The file is named after the hour its rows belong to.
    header.time = rows_.front().time;
    header.time.minute = header.time.second = header.time.tenth = 0;
    failure_.update(saveHourlySummary(hourFilePath(header), header, rows_));
    rows_.clear();
}

void HourlySummary::appendRow(const structHourlyRow& row, uint32_t levelFile)
{
    if (!rows_.empty() && !sameHour(rows_.back(), row))
        saveRows();
    if (rows_.empty())
        rowsHeader_ = levelFile;
    rows_.push_back(row);
}

HourlySummary::HourlySummary(structHourlyNaming naming, float calibrationDb, float rangeMultiplier)
    : naming_(std::move(naming)), gain_(calibrationGain(calibrationDb)),
      rangeMultiplier_(rangeMultiplier)
{
    weightA_.init(FrequencyWeighting::A, kAudioSampleRateHz);
    weightC_.init(FrequencyWeighting::C, kAudioSampleRateHz);
}

uint32_t HourlySummary::registerLevelFileHeader(const structHourlyFileHeader& header)
{
    headers_.push_back(header);
    return static_cast<uint32_t>(headers_.size() - 1);
}

// The weightings from rest run over the warm-up audio, whose levels are not kept.
void HourlySummary::settle(const std::vector<int16_t>& warmUp)
{
    weightA_.reset();
    weightC_.reset();
    timeA_.reset();
    timeC_.reset();
    std::vector<float> x(warmUp.size());
    std::vector<double> a(warmUp.size());
    std::vector<double> c(warmUp.size());
    for (size_t i = 0; i < warmUp.size(); ++i)
        x[i] = static_cast<float>(warmUp[i]) * rangeMultiplier_ * gain_;
    const auto n = static_cast<unsigned>(warmUp.size());
    weightA_.process(x.data(), a.data(), n);
    weightC_.process(x.data(), c.data(), n);
    for (size_t i = 0; i < warmUp.size(); ++i) {
        a[i] = Sonalib::square(a[i]);
        c[i] = Sonalib::square(c[i]);
    }
    timeA_.process(a.data(), n);
    timeC_.process(c.data(), n);
}

void HourlySummary::computeHourlyRows(const structWorkPiece& piece, bool audioRead)
{
    // A failed read gives no rows: zeros are not the logger's levels.
    if (!audioRead || piece.records.size() != piece.recordFlags.size() || headers_.empty())
        return;
    // Audio recorded before the piece warms the detectors up, as much as there is; before it the
    // start reversed, not the band meters' loop (right for steady tones in narrow bands, but it
    // puts later sound before the first records of these broadband levels).
    if (piece.startsAudio)
        settle(piece.warmUpRecorded ? piece.warmUpSamples
                                   : reversedStart(piece.recordedBefore, piece.samples, kWarmUpSamples));
    const uint64_t records = piece.recordFlags.size();
    const size_t pieceSamples = static_cast<size_t>(std::min(records, kRecordsPerChunk) * kSamplesPerRecord);
    std::vector<float> x(pieceSamples);
    std::vector<double> a(pieceSamples);
    std::vector<double> c(pieceSamples);
    constexpr double kInverseRecord = 1.0 / static_cast<double>(kSamplesPerRecord);

    for (uint64_t first = 0; first < records; first += kRecordsPerChunk) {
        const uint64_t count = std::min(kRecordsPerChunk, records - first);
        const unsigned n = static_cast<unsigned>(count * kSamplesPerRecord);
        const int16_t* samples = piece.samples.data() + first * kSamplesPerRecord;
        const float scale = rangeMultiplier_;
        for (unsigned i = 0; i < n; ++i)
            x[i] = static_cast<float>(samples[i]) * scale * gain_;
        weightA_.process(x.data(), a.data(), n);
        weightC_.process(x.data(), c.data(), n);
        for (unsigned i = 0; i < n; ++i) {
            a[i] = Sonalib::square(a[i]);
            c[i] = Sonalib::square(c[i]);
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
            timeA_.process(ra, static_cast<unsigned>(kSamplesPerRecord));
            timeC_.process(rc, static_cast<unsigned>(kSamplesPerRecord));
            const auto& info = piece.records[first + r];
            structHourlyRow row;
            row.time = info.time;
            row.splA = Sonalib::Dsp::powerToDb(ra[kSamplesPerRecord - 1]);
            row.splC = Sonalib::Dsp::powerToDb(rc[kSamplesPerRecord - 1]);
            row.leqA = Sonalib::Dsp::powerToDb(sumA * kInverseRecord);
            row.leqC = Sonalib::Dsp::powerToDb(sumC * kInverseRecord);
            row.signalCondition = info.signalCondition;
            row.battery = info.battery;
            appendRow(row, info.levelFile);
        }
    }
}
