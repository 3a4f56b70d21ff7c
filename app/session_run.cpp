#include "app/session_run.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "app/run_options.h"
#include "input/audio_reader.h"
#include "input/level_file.h"
#include "input/timestamps.h"
#include "platform/console.h"
#include "platform/files.h"
#include "processing/hourly_summary.h"
#include "processing/processing_setup.h"
#include "processing/work_queue.h"
#include "results/band_files.h"
#include "results/filtered_file.h"
#include "results/general_file.h"
#include "results/header_info.h"
#include "results/leq_file.h"
#include "statistics/general_statistics.h"
#include "statistics/leq_series.h"

namespace {

// Run-loop state of the session being run. Touched by the run thread only.
struct structSessionState {
    const structSession* session = nullptr;
    structHeaderInfo header;
    structOutputNaming naming;
    GeneralStatistics general;
    LeqSeries leqSeries;
    bool headersWritten = false;
    bool useCWeighting = false;     // level fields: SPL-C/LEQ-C instead of SPL-A/LEQ-A
    uint32_t intervalEnd = 0;       // an interval just ended: the current work item is handed over
    std::shared_ptr<structThrdParam> currentItem;   // the work item gathering records
    uint32_t levelFileIndex = 0;    // the open level file's header for the hourly summaries
};

structSessionState gState;

bool leqSeriesOn()
{
    return gRunOptions.leqInterval != 99;
}

std::string joinPath(const std::string& directory, const std::string& entry)
{
    if (directory.empty())
        return entry;
    return directory.back() == '/' ? directory + entry : directory + "/" + entry;
}

structRecordStamp stampOf(const structLevelFileHeader& header, const structLevelRecord& record)
{
    return structRecordStamp{header.year, header.month, header.day, header.hour,
                             record.minute, record.second, record.tenth};
}

void writeLeqRows(const std::vector<structLeqRow>& rows)
{
    for (const auto& row : rows)
        writeLeqRow(row);
}

// The headers of every result file, from the first level file of the session that opens.
void writeSessionHeaders()
{
    const structLevelFileHeader& levelHeader = currentLevelFileHeader();
    structHeaderInfo& h = gState.header;
    h.serialNumber = levelHeader.serialNumber;
    h.title = levelHeader.sessionName;
    h.sessionTimeWeightingMs = gState.session->timeWeightingMs;
    h.statisticsInterval = gRunOptions.statisticsInterval;
    h.leqInterval = gRunOptions.leqInterval;
    h.frequencyWeighting = gRunOptions.generalFrequencyWeighting;
    h.bandFrequencyWeighting = gRunOptions.octave.frequencyWeighting;
    h.bandTimeWeighting = gRunOptions.octave.timeWeighting;
    h.sessionStart = gState.session->startTime;
    h.sessionEnd = gState.session->endTime;
    gState.useCWeighting = gRunOptions.generalFrequencyWeighting == 2;
    gState.headersWritten = true;

    // Each header only when the one before it was written.
    if (writeGeneralHeader(h, gRunOptions.generalTimeWeighting) == 0)
        return;
    if (leqSeriesOn()) {
        const std::string extraChannel =
            gRunOptions.aux.filterType != 0 ? filterTypeName(gRunOptions.aux.filterType) : "";
        if (writeLeqHeaders(h, extraChannel) == 0)
            return;
    }
    if (gRunOptions.octave.bandCount != 0 && writeBandHeaders(h) == 0)
        return;
    if (gRunOptions.aux.filterType != 0)
        writeFilteredHeader(h, gRunOptions.aux);
}

// Feeds one record to the general statistics; at an interval end writes the row and the Leq
// values that were waiting. Returns 0 when the row could not be written.
int closeGeneralInterval(float level, float leq, const structLevelRecord& record)
{
    gState.general.accumulate(level, leq, record.battery, record.errorFlag);
    if (!isStatisticsIntervalEnd(gRunOptions.statisticsInterval, record.minute, record.second, record.tenth))
        return 1;
    structIntervalResult result;
    if (!gState.general.computeResult(gRunOptions.percentiles, result))
        return 1;   // nothing to report: the records count into the next interval
    const uint32_t error = takeRecordGap() ? 1U : 0U;
    const structLevelFileHeader& levelHeader = currentLevelFileHeader();
    result.day = levelHeader.day;
    result.month = levelHeader.month;
    result.year = levelHeader.year;
    result.hour = levelHeader.hour;
    result.minute = record.minute;
    result.second = record.second;
    result.temperature = levelHeader.temperature;
    result.error = error;
    if (error == 1)
        result.overload = 1;
    const int ok = writeGeneralRow(result);
    if (leqSeriesOn())
        writeLeqRows(gState.leqSeries.takePending(error));
    gState.general.reset();
    if (gState.session->triggerOn == 0 || gRunOptions.triggerHandling == 0)
        gState.intervalEnd = 1;
    return ok;
}

bool audioInUse()
{
    return gRunOptions.octave.bandCount != 0 || gRunOptions.aux.filterType != 0 || gRunOptions.hourlySummary != 0;
}

// Audio that cannot be opened switches band and extra channel work off for the rest of the run.
void disableRawData()
{
    gRunOptions.octave.bandCount = 0;
    gRunOptions.aux.filterType = 0;
    setWorkItemSettings(gRunOptions.percentiles, gRunOptions.octave, gRunOptions.aux);
}

// Offers the record taken last to the work item. Returns 1 when a triggered stretch of audio
// has just ended.
int addRecordToWorkItem(structThrdParam& item, const structLevelRecord& record)
{
    bool stretchEnded = false;
    int available = checkAudioBlock(item.blockTime, stretchEnded);
    // The item's audio is read when it is handed over: a record has audio only while the files
    // hold more than the records already gathered will take. Past the end of the last file the
    // audio has run out before the level records.
    const uint64_t claimedBytes = item.recordFlags.size() * kSamplesPerRecord * 2;
    if (available != 0 && !audioFilesLeft() && audioBytesRemaining() <= claimedBytes)
        available = 0;
    if (available == 0) {
        markAudioBreak(item);
        return stretchEnded ? 1 : 0;
    }
    item.minimumBattery = std::min(item.minimumBattery, record.battery);
    item.error |= record.errorFlag;
    item.recordFlags.push_back(static_cast<int32_t>(record.overloadFlag));
    if (gRunOptions.hourlySummary != 0) {
        structThrdParam::structRecordInfo info;
        info.time = item.blockTime;   // the record's own time, stamped by checkAudioBlock
        info.battery = record.battery;
        info.levelFile = gState.levelFileIndex;
        item.records.push_back(info);
    }
    return 0;
}

// A triggered recording whose end lies before this record is finished with: close it so the
// next recording opens, and give the record its chance there.
void moveToNextRecording(const structLevelRecord& record)
{
    if (gState.session->triggerOn == 0 || !audioFileOpen())
        return;
    FileTime recordTime = 0;
    if (!recordFileTime(record.minute, record.second, record.tenth, recordTime) || recordTime <= currentAudioEnd())
        return;
    closeAudioFile();
    if (addRecordToWorkItem(*gState.currentItem, record) != 0)
        queueWorkItem(gState.currentItem, currentLevelFileHeader().temperature);
}

void feedWorkItem(const structLevelRecord& record)
{
    if (!audioInUse())
        return;
    const int stretchEnded = addRecordToWorkItem(*gState.currentItem, record);
    if (stretchEnded != 0 || gState.intervalEnd != 0)
        queueWorkItem(gState.currentItem, currentLevelFileHeader().temperature);
    moveToNextRecording(record);
}

void reportProgress(unsigned fileIndex, unsigned fileCount, NamedPipe& pipe)
{
    const float percent = static_cast<float>(fileIndex + 1) / static_cast<float>(fileCount) * 100.0F;
    if (gRunOptions.binMode != 0) {
        uint8_t message[12];
        buildProgressMessage(percent, message);
        pipe.writeMessage(message, sizeof message);
        consolePrint("%s Complete\r\n", gState.session->levelFiles[fileIndex].c_str());
    } else {
        consolePrint("%.1f %% Complete\r\n", static_cast<double>(percent));
    }
}

void runRecordLoop()
{
    structLevelRecord record;
    while (takeLevelRecord(record) != 0) {
        checkRecordContinuity(record.minute, record.second, record.tenth);
        const float level = gState.useCWeighting ? record.splC : record.splA;
        const float leq = gState.useCWeighting ? record.leqC : record.leqA;
        if (leqSeriesOn())
            gState.leqSeries.step(gRunOptions.leqInterval, leq, record.errorFlag,
                                  stampOf(currentLevelFileHeader(), record));
        if (closeGeneralInterval(level, leq, record) == 0)
            break;   // the row could not be written: the rest of this file is skipped
        feedWorkItem(record);
        gState.intervalEnd = 0;
    }
    gState.intervalEnd = 0;
}

// Set-up, level files and session end. Returns normally or throws; the wrap-up is the caller's.
void runSessionBody(const structSession& session, NamedPipe& pipe)
{
    // At most this many work items at once: one with hour-long intervals (their audio is large).
    beginSessionWork(gRunOptions.statisticsInterval == 0 ? 1U : countProcessors());
    gRunOptions.generalTimeWeighting = session.timeWeightingMs == 125 ? 2U : 3U;

    // Every session starts afresh: readers, statistics, series and the record clock.
    resetLevelReader();
    closeGeneralFile();
    if (leqSeriesOn())
        resetLeqFiles(gRunOptions.octave.bandCount);
    gState.general.reset();
    gState.leqSeries.reset();
    resetTimestamps();
    gState.headersWritten = false;
    gState.useCWeighting = false;
    gState.intervalEnd = 0;

    if (audioInUse())
        setPreRecordLength(session.preRecordSeconds);
    resetAudioReader(session);
    setRawDataDisabledHandler(disableRawData);
    configureBandFiles(gRunOptions.octave.bandCount);
    gRunOptions.octave.sampleRate = 48000.0F;
    gRunOptions.aux.sampleRate = 48000.0F;
    if (gRunOptions.hourlySummary != 0) {
        initialiseHourlySummary(gRunOptions.outputDirectory, session.calibration, session.rangeMultiplier);
        setAudioReadObserver(computeHourlyRows);
    } else {
        setAudioReadObserver(nullptr);
    }
    initialiseWorkers(gRunOptions.leqInterval, session.calibration, session.rangeMultiplier);
    setWorkItemSettings(gRunOptions.percentiles, gRunOptions.octave, gRunOptions.aux);

    gState.header = structHeaderInfo{};
    gState.header.percentiles = gRunOptions.percentiles;
    gState.naming = structOutputNaming{gRunOptions.outputDirectory, session.name, gRunOptions.binMode != 0};

    if (openGeneralFile(gState.naming, gRunOptions.generalFrequencyWeighting, gRunOptions.statisticsInterval,
                        gRunOptions.generalTimeWeighting) == 0)
        return;
    if (!isDirectory(session.directory.c_str()))
        return;
    gState.currentItem = newWorkItem();

    if (leqSeriesOn() &&
        openLeqFiles(gState.naming, gRunOptions.leqInterval, gRunOptions.generalFrequencyWeighting,
                     gRunOptions.generalTimeWeighting, gRunOptions.octave.frequencyWeighting,
                     gRunOptions.octave.timeWeighting) == 0)
        gRunOptions.leqInterval = 99;
    if (gRunOptions.octave.bandCount != 0 &&
        !openBandFiles(gState.naming, gRunOptions.octave.frequencyWeighting, gRunOptions.statisticsInterval,
                       gRunOptions.octave.timeWeighting))
        gRunOptions.octave.bandCount = 0;
    if (gRunOptions.aux.filterType != 0 &&
        openFilteredFile(gState.naming, gRunOptions.aux, gRunOptions.statisticsInterval) == 0)
        gRunOptions.aux.filterType = 0;

    const unsigned fileCount = static_cast<unsigned>(session.levelFiles.size());
    for (unsigned f = 0; f < fileCount; ++f) {
        if (openLevelFile(joinPath(session.directory, session.levelFiles[f])) == 0)
            continue;   // no progress line for a file that cannot be read
        // The headers come from the first level file that has one: an empty or cut file
        // before it would leave the title and serial number blank.
        if (!gState.headersWritten && currentLevelFileHasHeader())
            writeSessionHeaders();
        if (gRunOptions.hourlySummary != 0) {
            const structLevelFileHeader& h = currentLevelFileHeader();
            gState.levelFileIndex = registerLevelFileHeader(
                structHourlyFileHeader{h.sessionName, h.serialNumber, h.day, h.month, h.year, h.hour, h.temperature});
        }
        runRecordLoop();
        reportProgress(f, fileCount, pipe);
        closeLevelFile();
    }

    consolePrint("\r\n");
    closeGeneralFile();
    if (leqSeriesOn()) {
        // The session's last complete Leq values belong to its own file, marked when the record
        // clock found a gap since the last interval end.
        writeLeqRows(gState.leqSeries.takePending(takeRecordGap() ? 1U : 0U));
        closeBroadbandLeqFile();
    }
    // The records after the last interval end or stretch end are not analysed.
    gState.currentItem.reset();
}

} // namespace

void runSession(const structSession& session, NamedPipe& pipe)
{
    gState.session = &session;
    try {
        runSessionBody(session, pipe);
    } catch (const std::exception& e) {
        consolePrint("Unable to start - %s\r\n", e.what());
    }
    // Wrap-up, on every path: every work item finishes, its results are written and nothing of
    // this session stays open for the next one.
    gState.currentItem.reset();
    finishSessionWork();
    if (gRunOptions.hourlySummary != 0)
        finishHourlySummary();
    closeAudioFile();
    closeGeneralFile();
    closeBroadbandLeqFile();
    closeLevelFile();
    gState.leqSeries.reset();
    gState.session = nullptr;
}
