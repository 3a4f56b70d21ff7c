#include "processing/work_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "input/audio_reader.h"
#include "platform/console.h"
#include "processing/block_conditioning.h"
#include "processing/processing_setup.h"
#include "results/band_files.h"
#include "results/filtered_file.h"
#include "results/leq_file.h"
#include "sonalib/iir.h"
#include "statistics/band_statistics.h"

namespace {

constexpr uint64_t kWorkingSetLimitBytes = 1ULL << 30;   // stop reading ahead above 1 GiB

// What one finished item leaves for the files.
struct structItemResults {
    bool hasResults = false;
    structCalendarTime end;
    unsigned bandCount = 0;
    bool withAux = false;
    std::vector<structBandStats> stats;     // bands, then the extra channel
    std::vector<structLeqRow> leqRows;      // the item's band Leq series
};

struct structRunningItem {
    std::shared_ptr<structThrdParam> item;
    std::thread thread;
};

// Queue state. The run thread owns gRunning and the sequence counter; gQueueMutex guards
// gPending (also read without the lock, hence atomic) for the waits.
std::mutex gQueueMutex;
std::condition_variable gQueueChanged;
std::atomic<uint32_t> gPending{0};
unsigned gLimit = 1;
uint64_t gNextSequence = 0;
std::vector<structRunningItem> gRunning;

// Audio continuity, run thread only: the end of the last queued item's audio.
std::vector<int16_t> gPreviousTail;
bool gStreamContinues = false;
AudioReadObserver gAudioReadObserver;

// What new items copy; run thread only.
std::vector<int32_t> gItemPercentiles;
structOctaveSettings gItemOctave;
structAuxSettings gItemAux;

// Results, guarded by gResultsMutex together with the band, filtered channel and band Leq
// file writes: finished items by sequence, written strictly in sequence order.
std::mutex gResultsMutex;
std::map<uint64_t, structItemResults> gFinished;
uint64_t gNextToWrite = 0;
bool gConfigurationFailureReported = false;

void writeItemResults(const structItemResults& results)
{
    if (!results.hasResults)
        return;
    for (unsigned i = 0; i < results.stats.size(); ++i) {
        const structIntervalResult row = bandResultRow(results.stats[i], results.end);
        if (i < results.bandCount)
            writeBandRow(row, i);
        else
            writeFilteredRow(row);
    }
    for (const auto& row : results.leqRows)
        writeLeqRow(row);
}

// Writes every finished item whose predecessors have all been written. Caller holds
// gResultsMutex.
void flushReadyResults()
{
    for (auto it = gFinished.find(gNextToWrite); it != gFinished.end(); it = gFinished.find(gNextToWrite)) {
        writeItemResults(it->second);
        gFinished.erase(it);
        ++gNextToWrite;
    }
}

structItemResults computeItem(const structThrdParam& item)
{
    structItemResults results;
    FileTime key = 0;
    if (!calendarToFileTime(item.blockTime, key)) {
        consolePrint("MSG: Band results dropped - invalid time %04u-%02u-%02u %02u:%02u:%02u\r\n",
                     item.blockTime.year, item.blockTime.month, item.blockTime.day, item.blockTime.hour,
                     item.blockTime.minute, item.blockTime.second);
        return results;
    }
    std::unique_ptr<Sonalib::Sonameter> meter;
    try {
        meter = configureSonameter(item);
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(gResultsMutex);
        if (!gConfigurationFailureReported) {
            gConfigurationFailureReported = true;
            consolePrint("\r\nUnable to configure filters - %s\r\n", e.what());
        }
        throw;
    }
    const structWorkerSettings& settings = workerSettings();
    std::vector<int32_t> overloadFlags;
    processWorkItem(item, *meter, settings, overloadFlags);

    const unsigned bandCount = item.octave.bandCount;
    const unsigned firstBand = bandCount == 12 ? Sonalib::Sonameter::kFirstOctaveBand
                                               : Sonalib::Sonameter::kFirstThirdOctaveBand;
    const bool withAux = item.aux.filterType != 0;
    structItemFacts facts;
    facts.minimumBattery = item.minimumBattery;
    facts.temperature = item.temperature;
    facts.error = item.error;
    facts.percentileCount = item.percentiles.size();
    results.stats = collectBandStatistics(*meter, firstBand, bandCount, withAux, facts);
    if (bandCount != 0 && settings.leqSeconds != 0) {
        std::vector<const std::vector<Sonalib::Leq>*> lists;
        for (unsigned b = 0; b < bandCount; ++b)
            lists.push_back(&meter->getShortLeq(firstBand + b));
        if (withAux)
            lists.push_back(&meter->getShortLeq(Sonalib::Sonameter::kAuxBand));
        results.leqRows = bandLeqRows(settings.leqSeconds, key, lists, overloadFlags);
    }
    fileTimeToCalendar(key, results.end);
    results.bandCount = bandCount;
    results.withAux = withAux;
    results.hasResults = true;
    return results;
}

// The worker: computes the item, files its results, and writes whatever is ready. Catches
// everything, so the item is always marked done and the pending count always falls.
void runWorkItem(structThrdParam* item)
{
    Sonalib::setFlushDenormals();
    structItemResults results;
    try {
        results = computeItem(*item);
    } catch (...) {
        consolePrint("Error Allocating Memory\r\n");
        results = structItemResults{};
    }
    {
        std::lock_guard<std::mutex> lock(gResultsMutex);
        try {
            gFinished[item->sequence] = std::move(results);
        } catch (...) {
            // No room even for the entry: leave an empty one so later results still flow.
            gFinished[item->sequence] = structItemResults{};
        }
        flushReadyResults();
    }
    item->done.store(1);
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        gPending.fetch_sub(1);
    }
    gQueueChanged.notify_all();
}

// Joins the threads whose items are done. Run thread, without gQueueMutex.
void reapFinishedWorkers()
{
    for (auto it = gRunning.begin(); it != gRunning.end();) {
        if (it->item->done.load() == 1) {
            if (it->thread.joinable())
                it->thread.join();
            it = gRunning.erase(it);
        } else {
            ++it;
        }
    }
}

// Blocks until another item may be read and handed over: fewer than the limit pending, and the
// process below 1 GiB unless nothing is pending (then waiting could never end).
void waitForWorkCapacity()
{
    reapFinishedWorkers();
    std::unique_lock<std::mutex> lock(gQueueMutex);
    for (;;) {
        const uint32_t pending = gPending.load();
        if (pending < gLimit && (pending == 0 || processWorkingSetSize() <= kWorkingSetLimitBytes))
            break;
        // A finishing worker signals; the timeout only re-reads the memory figure.
        gQueueChanged.wait_for(lock, std::chrono::milliseconds(50));
    }
    lock.unlock();
    reapFinishedWorkers();
}

} // namespace

void beginSessionWork(unsigned limit)
{
    finishSessionWork();   // nothing of an earlier session may still run
    gLimit = std::max(1U, limit);
    gNextSequence = 0;
    gPreviousTail.clear();
    gStreamContinues = false;
    std::lock_guard<std::mutex> lock(gResultsMutex);
    gFinished.clear();
    gNextToWrite = 0;
}

void setWorkItemSettings(const std::vector<float>& percentiles, const structOctaveSettings& octave,
                         const structAuxSettings& aux)
{
    gItemPercentiles.clear();
    for (float p : percentiles) {
        // Truncated toward zero, saturated to the 32-bit range.
        const double t = std::trunc(static_cast<double>(p));
        gItemPercentiles.push_back(t >= 2147483647.0 ? INT32_MAX
                                                     : (t <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(t)));
    }
    gItemOctave = octave;
    gItemAux = aux;
}

std::shared_ptr<structThrdParam> newWorkItem()
{
    auto item = std::make_shared<structThrdParam>();
    item->percentiles = gItemPercentiles;
    item->octave = gItemOctave;
    item->aux = gItemAux;
    return item;
}

void markAudioBreak(const structThrdParam& current)
{
    // A break before the item's first record separates it from the item before; a break in the
    // middle does not (its audio is read as one stretch of the stream).
    if (current.recordFlags.empty())
        gStreamContinues = false;
}

void setAudioReadObserver(AudioReadObserver observer)
{
    gAudioReadObserver = std::move(observer);
}

int queueWorkItem(std::shared_ptr<structThrdParam>& current, float temperature)
{
    structThrdParam& item = *current;
    if (item.recordFlags.empty())
        return 1;
    const bool bandWork = item.octave.bandCount != 0 || item.aux.filterType != 0;
    if (bandWork)
        waitForWorkCapacity();   // before the read, so at most one item's audio waits unprocessed

    const uint64_t count = item.recordFlags.size() * kSamplesPerRecord;
    item.samples.assign(count, 0);
    const bool read = readAudioSamples(item.samples.data(), count, item.blockTime) != 0;
    item.temperature = temperature;
    if (gAudioReadObserver)
        gAudioReadObserver(item, read);
    auto fresh = newWorkItem();
    if (!read) {
        // Dropped: re-reading it later would take audio from the wrong place in the stream.
        closeAudioFile();
        gStreamContinues = false;
        current = fresh;
        return 0;
    }
    if (gStreamContinues)
        item.warmUpSamples = std::move(gPreviousTail);
    const uint64_t keep = std::min<uint64_t>(kWarmUpSamples, count);
    gPreviousTail.assign(item.samples.end() - static_cast<std::ptrdiff_t>(keep), item.samples.end());
    gStreamContinues = true;
    if (!bandWork) {
        current = fresh;
        return 1;
    }

    item.sequence = gNextSequence++;
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        gPending.fetch_add(1);
    }
    structRunningItem running;
    running.item = current;
    try {
        running.thread = std::thread(runWorkItem, current.get());
    } catch (const std::system_error&) {
        runWorkItem(current.get());   // no thread to be had: the run thread does the work
    }
    gRunning.push_back(std::move(running));
    current = fresh;
    return 1;
}

void finishSessionWork()
{
    {
        std::unique_lock<std::mutex> lock(gQueueMutex);
        gQueueChanged.wait(lock, [] { return gPending.load() == 0; });
    }
    reapFinishedWorkers();
    std::lock_guard<std::mutex> lock(gResultsMutex);
    // Every item is done: whatever is left is written in order.
    while (!gFinished.empty()) {
        auto it = gFinished.begin();
        writeItemResults(it->second);
        gNextToWrite = it->first + 1;
        gFinished.erase(it);
    }
    closeBandFiles();
    closeFilteredFile();
    closeBandLeqFile();
}

uint64_t queuedItemCount()
{
    return gNextSequence;
}
