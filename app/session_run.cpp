#include "app/session_run.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/session_events.h"
#include "input/audio_map.h"
#include "input/audio_reader.h"
#include "input/audio_time.h"
#include "input/level_file.h"
#include "input/timestamps.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "processing/hourly_summary.h"
#include "processing/processing_setup.h"
#include "processing/work_queue.h"
#include "results/band_files.h"
#include "results/filtered_file.h"
#include "results/general_file.h"
#include "results/header_info.h"
#include "results/leq_file.h"
#include "results/rating_file.h"
#include "statistics/general_statistics.h"
#include "statistics/leq_series.h"

namespace {

structRecordStamp stampOf(const structLevelFileHeader& header, const structLevelRecord& record)
{
    return structRecordStamp{header.time.year, header.time.month, header.time.day, header.time.hour,
                             record.minute, record.second, record.tenth};
}

// The record's time as the work items carry it: the level file's date and hour with the record's
// minute, second and tenth.
structClockTime clockTimeOfRecord(const structLevelFileHeader& header, const structLevelRecord& record)
{
    structClockTime time = header.time;
    time.minute = record.minute;
    time.second = record.second;
    time.tenth = record.tenth;
    return time;
}

// Everything that lives for one session: which outputs are on for it, its readers, record clock,
// statistics, Leq series, result files and work queue. Run thread only, but for the work queue's
// workers, which write the band results through the queue.
class SessionRun {
public:
    SessionRun(const structRunOptions& options, const structSession& session, structSessionContext& context);
    // Set-up, level files and session end; then wrapUp. Fails when the session could not start;
    // may throw.
    Status run();
    // Every work item finishes, its results are written and nothing of this session stays open.
    // The first failure of the result files, or ok.
    Status wrapUp();

private:
    FileTime intervalTicks() const
    {
        return FileTime{options_.statisticsInterval == 0 ? 60U : options_.statisticsInterval} * 60U * kTicksPerSecond;
    }
    bool audioInUse() const
    {
        return octave_.bandSet != BandSet::None || aux_.filterType != FilterType::None || hourly_ || rating_;
    }
    void openOptionalFiles();
    void writeSessionHeaders(const structLevelFileHeader& levelHeader);
    bool closeGeneralInterval(float level, float leq, const structLevelRecord& record);
    bool writeGeneralRow(structIntervalResult& result, float temperature);
    bool closeIntervalEarly();
    void queueItemEndingAt(FileTime rowTime);
    void noteIntervalRecord(const structLevelRecord& record);
    bool addRecordToWorkItem(structWorkItem& item, const structLevelRecord& record);
    void moveToNextRecording(const structLevelRecord& record);
    void feedWorkItem(const structLevelRecord& record);
    void reportProgress(unsigned fileIndex, unsigned fileCount);
    void runRecordLoop();
    void writeLeqRows(const std::vector<structLeqRow>& rows);
    void noteAudioStretch(structWorkItem& item, const structLevelRecord& record) const;

    const structRunOptions& options_;
    const structSession& session_;
    structSessionContext& context_;

    // What this session does; an output that fails is switched off here, never in the options.
    std::optional<uint32_t> leqInterval_;
    structOctaveSettings octave_;
    structAuxSettings aux_;
    const bool hourly_;
    bool rating_;                                // -rating, until its file fails or the audio does
    // The open interval's LEQ-A energy sum and records, for the rating's LAeq.
    bool ratingOpened_ = false;
    double intervalLeqAEnergy_ = 0.0;
    uint64_t intervalLeqACount_ = 0;
    const TimeWeighting generalTimeWeighting_;   // F for a 125 ms session, else S

    structHeaderInfo header_;
    structOutputNaming naming_;
    GeneralStatistics general_;
    LeqSeries leqSeries_;
    RecordClock clock_;
    LevelReader levels_;
    bool headersWritten_ = false;
    Status inputFailure_;            // the first level file that could not be read
    bool useCWeighting_ = false;     // level fields: SPL-C/LEQ-C instead of SPL-A/LEQ-A
    bool intervalEnd_ = false;       // an interval just ended: the current work item is handed over
    uint32_t levelFileIndex_ = 0;    // the open level file's header for the hourly summaries
    // The open statistics interval: whether it holds records, the end it closes at, its last
    // record and that record's level file temperature. A record past that end (the record on the
    // boundary is missing) or the session's end closes it there.
    bool intervalOpen_ = false;
    FileTime openIntervalEnd_ = 0;
    structRecordStamp lastRecord_;
    float lastTemperature_ = 0.0F;
    // The interval opened by a record after a gap misses the records before it: its row carries
    // the gap marker too.
    bool gapBeforeOpenInterval_ = false;

    // Declared so that the queue goes first: it writes into the files and reads the audio.
    GeneralFile generalFile_;
    LeqFiles leqFiles_;
    BandFiles bandFiles_;
    FilteredFile filteredFile_;
    RatingFile ratingFile_;
    std::optional<HourlySummary> hourlySummary_;
    const AudioMap audioMap_;                        // the session's audio files on the time line
    AudioReader audio_;
    std::optional<SessionEvents> events_;            // -events; takes the queue's band seconds
    std::optional<WorkQueue> queue_;
    std::shared_ptr<structWorkItem> currentItem_;   // the work item gathering records
};

SessionRun::SessionRun(const structRunOptions& options, const structSession& session, structSessionContext& context)
    : options_(options), session_(session), context_(context), leqInterval_(options.leqInterval),
      octave_(options.octave), aux_(options.aux), hourly_(options.hourlySummary),
      rating_(options.rating),
      generalTimeWeighting_(session.timeWeightingMs == 125 ? TimeWeighting::F : TimeWeighting::S),
      leqFiles_(options.octave.bandSet, context.leqParts),
      bandFiles_(options.octave.bandSet), audioMap_(session), audio_(audioMap_, session.triggerOn)
{
}

void SessionRun::writeLeqRows(const std::vector<structLeqRow>& rows)
{
    for (const auto& row : rows)
        leqFiles_.writeRow(row);
}

// The headers of every result file, from the first level file of the session that has one. A
// header that cannot be written is said by its file and costs no other file its header.
void SessionRun::writeSessionHeaders(const structLevelFileHeader& levelHeader)
{
    structHeaderInfo& h = header_;
    h.serialNumber = levelHeader.serialNumber;
    h.title = levelHeader.sessionName;
    h.sessionTimeWeightingMs = session_.timeWeightingMs;
    h.statisticsInterval = options_.statisticsInterval;
    h.leqInterval = leqInterval_.value_or(0);
    h.frequencyWeighting = options_.generalFrequencyWeighting;
    h.bandFrequencyWeighting = options_.octave.frequencyWeighting;
    h.bandTimeWeighting = options_.octave.timeWeighting;
    h.sessionStart = session_.startTime;
    h.sessionEnd = session_.endTime;
    useCWeighting_ = options_.generalFrequencyWeighting == FrequencyWeighting::C;
    headersWritten_ = true;

    generalFile_.writeHeader(h, generalTimeWeighting_);
    if (leqInterval_)
        leqFiles_.writeHeaders(h, aux_.filterType != FilterType::None ? filterTypeName(aux_.filterType) : "");
    if (octave_.bandSet != BandSet::None)
        bandFiles_.writeHeaders(h);
    if (aux_.filterType != FilterType::None)
        filteredFile_.writeHeader(h, aux_);
    if (rating_)
        ratingFile_.writeHeader(h);
}

// Writes the general row of the interval closed now (result stamped by the caller) and the Leq
// values that were waiting, and starts the next interval. False when the row could not be written.
bool SessionRun::writeGeneralRow(structIntervalResult& result, float temperature)
{
    const uint32_t error = (clock_.takeRecordGap() || gapBeforeOpenInterval_) ? 1U : 0U;
    gapBeforeOpenInterval_ = false;
    result.temperature = temperature;
    result.error = error;
    if (error == 1)
        result.overload = 1;
    const bool written = generalFile_.writeRow(result);
    FileTime rowTime = 0;
    if (rating_ && queue_ && intervalLeqACount_ > 0 && clockToFileTime(result.time, rowTime))
        queue_->setIntervalLaeq(rowTime, 10.0 * std::log10(intervalLeqAEnergy_ / static_cast<double>(intervalLeqACount_)));
    intervalLeqAEnergy_ = 0.0;
    intervalLeqACount_ = 0;
    if (leqInterval_)
        writeLeqRows(leqSeries_.takePending(error));
    general_.reset();
    intervalOpen_ = false;
    if (!session_.triggerOn || options_.triggerHandling == TriggerHandling::Split)
        intervalEnd_ = true;
    return written;
}

// Feeds one record to the general statistics; at an interval end writes the row and the Leq
// values that were waiting. False when the row could not be written.
bool SessionRun::closeGeneralInterval(float level, float leq, const structLevelRecord& record)
{
    general_.accumulate(level, leq, record.battery, record.errorFlag);
    if (rating_) {
        intervalLeqAEnergy_ += std::pow(10.0, static_cast<double>(record.leqA) / 10.0);
        ++intervalLeqACount_;
    }
    if (!isStatisticsIntervalEnd(options_.statisticsInterval, record.minute, record.second, record.tenth))
        return true;
    structIntervalResult result;
    if (!general_.computeResult(options_.percentiles, result))
        return true;   // nothing to report: the records count into the next interval
    const structLevelFileHeader& levelHeader = levels_.header();
    result.time = levelHeader.time;
    result.time.minute = record.minute;
    result.time.second = record.second;
    return writeGeneralRow(result, levelHeader.temperature);
}

// The record about to be counted: the last of the open interval, which it opens when none is.
void SessionRun::noteIntervalRecord(const structLevelRecord& record)
{
    lastRecord_ = stampOf(levels_.header(), record);
    lastTemperature_ = levels_.header().temperature;
    FileTime time = 0;
    if (intervalOpen_ || !recordFileTime(levels_.header(), record.minute, record.second, record.tenth, time))
        return;
    // A record stands for the 100 ms ending at its time: one on a boundary ends its interval.
    openIntervalEnd_ = (time + intervalTicks() - 1) / intervalTicks() * intervalTicks();
    intervalOpen_ = true;
}

// Closes the open interval at its own end, before a record past it or at the session's end:
// the Leq step the records left short is stamped at its last record, the general row at the
// interval's end, and the work item goes to the queue with the audio of its records. False when
// the row could not be written.
bool SessionRun::closeIntervalEarly()
{
    structIntervalResult result;
    structCalendarTime end;
    if (!intervalOpen_ || !fileTimeToCalendar(openIntervalEnd_, end) ||
        !general_.computeResult(options_.percentiles, result)) {
        intervalOpen_ = false;
        return true;
    }
    if (leqInterval_)
        leqSeries_.cutStep(lastRecord_);
    result.time = clockTimeOf(end);
    result.time.tenth = 0;
    const bool written = writeGeneralRow(result, lastTemperature_);
    if (audioInUse() && intervalEnd_)
        queueItemEndingAt(openIntervalEnd_);
    intervalEnd_ = false;
    return written;
}

// Hands the current work item over with its rows stamped at rowTime, its band Leq series ending
// at its last record.
void SessionRun::queueItemEndingAt(FileTime rowTime)
{
    currentItem_->closedEarly = true;
    currentItem_->rowTime = rowTime;
    queue_->queueWorkItem(currentItem_, lastTemperature_);
}

// Counts the record just added to the item into the item's stretches: a record not 100 ms after
// the one before starts a new stretch.
void SessionRun::noteAudioStretch(structWorkItem& item, const structLevelRecord& record) const
{
    FileTime time = 0;
    const bool known = recordFileTime(levels_.header(), record.minute, record.second, record.tenth, time);
    if (item.stretches.empty() || (known && time != item.stretches.back().lastRecord + kTicksPerRecord)) {
        item.stretches.push_back(structAudioStretch{1, time});
        return;
    }
    ++item.stretches.back().records;
    if (known)
        item.stretches.back().lastRecord = time;
}

// Offers the record taken last to the work item. True when a triggered stretch of audio has just
// ended.
bool SessionRun::addRecordToWorkItem(structWorkItem& item, const structLevelRecord& record)
{
    bool stretchEnded = false;
    item.blockTime = clockTimeOfRecord(levels_.header(), record);
    // A record has audio when a file holds its own 100 ms; the item's audio is read by time when
    // it is handed over.
    if (!audio_.advanceToRecord(levels_.header(), record, stretchEnded))
        return stretchEnded;
    item.minimumBattery = std::min(item.minimumBattery, record.battery);
    item.error |= record.errorFlag;
    item.recordFlags.push_back(static_cast<int32_t>(record.overloadFlag));
    if (item.rating) {
        item.recordsLeqAEnergy += std::pow(10.0, static_cast<double>(record.leqA) / 10.0);
        ++item.recordsLeqACount;
    }
    noteAudioStretch(item, record);
    if (hourly_) {
        structWorkItem::structRecordInfo info;
        info.time = item.blockTime;   // the record's own time
        info.battery = record.battery;
        info.levelFile = levelFileIndex_;
        info.signalCondition = record.errorFlag != 0 ? 3U : (record.overloadFlag != 0 ? 2U : 0U);
        item.records.push_back(info);
    }
    return false;
}

// A triggered recording whose end lies before this record is finished with: close it so the
// next recording opens, and give the record its chance there.
void SessionRun::moveToNextRecording(const structLevelRecord& record)
{
    if (!session_.triggerOn || !audio_.audioFileOpen())
        return;
    FileTime recordTime = 0;
    if (!recordFileTime(levels_.header(), record.minute, record.second, record.tenth, recordTime) ||
        recordTime <= audio_.currentAudioEnd())
        return;
    audio_.close();
    if (addRecordToWorkItem(*currentItem_, record))
        queue_->queueWorkItem(currentItem_, levels_.header().temperature);
}

void SessionRun::feedWorkItem(const structLevelRecord& record)
{
    if (!audioInUse())
        return;
    const bool stretchEnded = addRecordToWorkItem(*currentItem_, record);
    if (stretchEnded || intervalEnd_)
        queue_->queueWorkItem(currentItem_, levels_.header().temperature);
    moveToNextRecording(record);
}

void SessionRun::reportProgress(unsigned fileIndex, unsigned fileCount)
{
    const float percent = static_cast<float>(fileIndex + 1) / static_cast<float>(fileCount) * 100.0F;
    if (options_.binMode) {
        uint8_t message[12];
        buildProgressMessage(percent, message);
        context_.pipe.writeMessage(message, sizeof message);   // a controller that stopped reading misses it
        consolePrint("%s Complete\r\n", session_.levelFiles[fileIndex].c_str());
    } else {
        consolePrint("%.1f %% Complete\r\n", static_cast<double>(percent));
    }
}

void SessionRun::runRecordLoop()
{
    structLevelRecord record;
    while (levels_.takeRecord(record)) {
        if (interruptSignal() != 0)
            break;   // stop handing over work: the record and the item it would join are dropped
        clock_.checkRecordContinuity(record.minute, record.second, record.tenth);
        if (events_)
            events_->addRecord(levels_.header(), record);
        FileTime time = 0;
        if (intervalOpen_ && recordFileTime(levels_.header(), record.minute, record.second, record.tenth, time) &&
            time > openIntervalEnd_) {
            if (!closeIntervalEarly())
                break;
            // The record opens its interval after a gap: unless it is that interval's first record,
            // the row misses the records before it.
            gapBeforeOpenInterval_ = (time - kTicksPerRecord) % intervalTicks() != 0;
        }
        noteIntervalRecord(record);
        const float level = useCWeighting_ ? record.splC : record.splA;
        const float leq = useCWeighting_ ? record.leqC : record.leqA;
        if (leqInterval_)
            leqSeries_.step(*leqInterval_, leq, record.errorFlag, stampOf(levels_.header(), record));
        if (!closeGeneralInterval(level, leq, record))
            break;   // the row could not be written: the rest of this file is skipped
        feedWorkItem(record);
        intervalEnd_ = false;
    }
    intervalEnd_ = false;
}

// The Leq, band and filtered channel files; one that cannot be created (said by its writer)
// switches its output off for this session.
void SessionRun::openOptionalFiles()
{
    // Each failure is kept in its file's failure() for the session's outcome.
    if (leqInterval_ &&
        !leqFiles_.open(naming_, *leqInterval_, options_.generalFrequencyWeighting, generalTimeWeighting_,
                        options_.octave.frequencyWeighting, options_.octave.timeWeighting).isOk())
        leqInterval_.reset();
    if (octave_.bandSet != BandSet::None &&
        !bandFiles_.open(naming_, options_.octave.frequencyWeighting, options_.statisticsInterval,
                         options_.octave.timeWeighting).isOk())
        octave_.bandSet = BandSet::None;
    if (aux_.filterType != FilterType::None && !filteredFile_.open(naming_, aux_, options_.statisticsInterval).isOk())
        aux_.filterType = FilterType::None;
    if (rating_)
        rating_ = ratingOpened_ = ratingFile_.open(naming_, options_.statisticsInterval).isOk();
}

Status SessionRun::run()
{
    header_.percentiles = options_.percentiles;
    naming_ = structOutputNaming{options_.outputDirectory, session_.name, options_.binMode};
    if (Status opened = generalFile_.open(naming_, options_.generalFrequencyWeighting, options_.statisticsInterval,
                                          generalTimeWeighting_);
        !opened.isOk())
        return opened;
    if (Status entered = checkDirectory(session_.directory.c_str()); !entered.isOk())
        return entered;
    openOptionalFiles();

    structWorkerSettings settings = workerSettingsFor(
        leqInterval_ ? (*leqInterval_ == 0 ? 60U : *leqInterval_) : 0U, session_.calibration, session_.rangeMultiplier);
    if (options_.events) {
        events_.emplace(*options_.events, naming_, session_, audioMap_, octave_, context_.workers);
        // The events' spectra come from the band statistics' own one-second Leqs.
        settings.bandSeconds = events_->spectra();
    }
    queue_.emplace(context_.workers, settings, options_.percentiles, octave_, aux_, audioMap_,
                   structBandOutputs{bandFiles_, filteredFile_, leqFiles_, rating_ ? &ratingFile_ : nullptr});
    if (rating_)
        queue_->setRatingInterval(intervalTicks());
    if (events_ && events_->spectra())
        queue_->setBandSecondsObserver(
            [this](std::vector<structBandSecond>&& seconds) { events_->addBandSeconds(std::move(seconds)); });
    if (hourly_) {
        // In bin mode the session's folder holds its hourly files; the output directory is
        // shared with the other sessions' files.
        structHourlyNaming hourlyNaming{options_.binMode ? resultNamePrefix(naming_) : options_.outputDirectory,
                                        safeSessionName(session_.name), !options_.binMode,
                                        options_.binMode ? HourlyNameOwner() : context_.hourlyOwner};
        hourlySummary_.emplace(std::move(hourlyNaming), session_.calibration, session_.rangeMultiplier);
        queue_->setAudioReadObserver(
            [this](const structWorkPiece& piece, bool read) { hourlySummary_->computeHourlyRows(piece, read); });
    }
    currentItem_ = queue_->newWorkItem();

    const unsigned fileCount = static_cast<unsigned>(session_.levelFiles.size());
    for (unsigned f = 0; f < fileCount && interruptSignal() == 0; ++f) {
        const std::string levelPath = joinPath(session_.directory, session_.levelFiles[f]);
        if (!levels_.open(levelPath)) {
            // Said by the reader; the session goes on with the files that can be read.
            inputFailure_.update(Status::ioError("Unable to read level file " + levelPath, 0));
            continue;   // no progress line for a file that cannot be read
        }
        // The headers come from the first level file that has one: an empty or cut file
        // before it would leave the title and serial number blank.
        if (!headersWritten_ && levels_.hasHeader())
            writeSessionHeaders(levels_.header());
        if (hourly_) {
            const structLevelFileHeader& h = levels_.header();
            levelFileIndex_ = hourlySummary_->registerLevelFileHeader(
                structHourlyFileHeader{h.sessionName, h.serialNumber, h.time, h.temperature});
        }
        runRecordLoop();
        if (interruptSignal() != 0)
            break;   // no progress line for a file not read to its end
        reportProgress(f, fileCount);
        levels_.close();
    }

    // The interval the session's last records left open is closed at its own end, and a
    // recording still open (handed over only at its end) ends with the session.
    if (interruptSignal() == 0) {
        closeIntervalEarly();
        if (audioInUse() && !currentItem_->stretches.empty())
            queueItemEndingAt(currentItem_->stretches.back().lastRecord);
    }
    consolePrint("\r\n");
    generalFile_.close();
    if (leqInterval_) {
        // The session's last complete Leq values belong to its own file, marked when the record
        // clock found a gap since the last interval end.
        writeLeqRows(leqSeries_.takePending(clock_.takeRecordGap() ? 1U : 0U));
        leqFiles_.closeBroadband();
    }
    // The records after the last interval end or stretch end are not analysed.
    currentItem_.reset();
    return Status::ok();
}

Status SessionRun::wrapUp()
{
    currentItem_.reset();
    if (queue_)
        queue_->finish();
    if (queue_ && ratingOpened_) {
        const structRatingCounts counts = queue_->ratingCounts();
        consolePrint("MSG: Session %s - rating of %u intervals (%u tonal, %u impulsive)\r\n", session_.name.c_str(),
                     counts.rows, counts.tonal, counts.impulsive);
    }
    Status outcome;
    if (hourlySummary_) {
        try {
            outcome.update(hourlySummary_->finish());
        } catch (const std::exception& e) {
            consolePrint("Unable to start - %s\r\n", e.what());
            outcome = Status::aborted(e.what());
        }
    }
    if (events_) {
        try {
            outcome.update(events_->finish(session_.name, headersWritten_ ? &header_ : nullptr, generalTimeWeighting_));
        } catch (const std::exception& e) {
            consolePrint("Unable to start - %s\r\n", e.what());
            outcome.update(Status::aborted(e.what()));
        }
    }
    outcome.update(generalFile_.failure());
    outcome.update(leqFiles_.failure());
    outcome.update(bandFiles_.failure());
    outcome.update(filteredFile_.failure());
    outcome.update(inputFailure_);
    outcome.update(ratingFile_.failure());
    return outcome;
}

} // namespace

Status runSession(const structRunOptions& options, const structSession& session, structSessionContext& context)
{
    std::optional<SessionRun> run;
    Status outcome;
    try {
        run.emplace(options, session, context);
        outcome = run->run();
    } catch (const std::exception& e) {
        consolePrint("Unable to start - %s\r\n", e.what());
        outcome = Status::aborted(e.what());
    }
    if (run)
        outcome.update(run->wrapUp());
    if (interruptSignal() != 0)
        consolePrint("MSG: Interrupted - the results of session %s are incomplete\r\n", session.name.c_str());
    return outcome;
}
