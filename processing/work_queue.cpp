#include "processing/work_queue.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <system_error>

#include "platform/console.h"
#include "processing/block_conditioning.h"
#include "sonalib/iir.h"

namespace {

constexpr uint64_t kWorkingSetLimitBytes = 1ULL << 30;   // stop reading ahead above 1 GiB

// Truncated toward zero, saturated to the 32-bit range.
int32_t wholePercentile(float p)
{
    const double t = std::trunc(static_cast<double>(p));
    return t >= 2147483647.0 ? INT32_MAX : (t <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(t));
}

} // namespace

WorkQueue::WorkQueue(unsigned limit, const structWorkerSettings& settings, const std::vector<float>& percentiles,
                     const structOctaveSettings& octave, const structAuxSettings& aux, AudioReader& audio,
                     structBandOutputs outputs)
    : limit_(std::max(1U, limit)), settings_(settings), audio_(audio), outputs_(outputs), itemOctave_(octave),
      itemAux_(aux)
{
    for (const float p : percentiles)
        itemPercentiles_.push_back(wholePercentile(p));
}

WorkQueue::~WorkQueue()
{
    finish();
}

void WorkQueue::dropBandWork()
{
    itemOctave_.bandCount = 0;
    itemAux_.filterType = FilterType::None;
}

std::shared_ptr<structThrdParam> WorkQueue::newWorkItem() const
{
    auto item = std::make_shared<structThrdParam>();
    item->percentiles = itemPercentiles_;
    item->octave = itemOctave_;
    item->aux = itemAux_;
    return item;
}

void WorkQueue::markAudioBreak(const structThrdParam& current)
{
    // A break before the item's first record separates it from the item before; a break in the
    // middle does not (its audio is read as one stretch of the stream).
    if (current.recordFlags.empty())
        streamContinues_ = false;
}

void WorkQueue::writeItemResults(const structItemResults& results)
{
    if (!results.hasResults)
        return;
    for (unsigned i = 0; i < results.stats.size(); ++i) {
        const structIntervalResult row = bandResultRow(results.stats[i], results.end);
        if (i < results.bandCount)
            outputs_.bands.writeRow(row, i);
        else
            outputs_.filtered.writeRow(row);
    }
    for (const auto& row : results.leqRows)
        outputs_.leq.writeRow(row);
}

// Writes every filed item whose predecessors have all been written. Caller holds resultsMutex_.
// An item whose rows cannot be formatted is said and passed over, so later items still flow.
void WorkQueue::flushReadyResults()
{
    for (auto it = results_.find(nextToWrite_); it != results_.end() && (it->second.ready || finished_);
         it = results_.find(nextToWrite_)) {
        const structItemResults results = std::move(it->second);
        results_.erase(it);
        ++nextToWrite_;
        try {
            writeItemResults(results);
        } catch (const std::bad_alloc&) {
            consolePrint("Error Allocating Memory\r\n");
        }
    }
}

// Says what failed in a worker; a configuration failure once per session (every item would
// repeat it), any other failure once per item. Caller holds resultsMutex_.
void WorkQueue::reportFailure(const char* what, bool configuration)
{
    if (configuration) {
        if (!configurationFailureReported_)
            consolePrint("\r\nUnable to configure filters - %s\r\n", what);
        configurationFailureReported_ = true;
    } else if (what == nullptr) {
        consolePrint("Error Allocating Memory\r\n");
    } else {
        consolePrint("ERR: Band results dropped - %s\r\n", what);
    }
}

WorkQueue::structItemResults WorkQueue::computeItem(const structThrdParam& item)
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
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(resultsMutex_);
        reportFailure(e.what(), true);
        return results;
    }
    std::vector<int32_t> overloadFlags;
    processWorkItem(item, *meter, settings_, overloadFlags);

    const unsigned bandCount = item.octave.bandCount;
    const unsigned firstBand = bandCount == 12 ? Sonalib::Sonameter::kFirstOctaveBand
                                               : Sonalib::Sonameter::kFirstThirdOctaveBand;
    const bool withAux = item.aux.filterType != FilterType::None;
    structItemFacts facts;
    facts.minimumBattery = item.minimumBattery;
    facts.temperature = item.temperature;
    facts.error = item.error;
    facts.percentileCount = item.percentiles.size();
    results.stats = collectBandStatistics(*meter, firstBand, bandCount, withAux, facts);
    if (bandCount != 0 && settings_.leqSeconds != 0) {
        std::vector<const std::vector<Sonalib::Leq>*> lists;
        for (unsigned b = 0; b < bandCount; ++b)
            lists.push_back(&meter->getShortLeq(firstBand + b));
        if (withAux)
            lists.push_back(&meter->getShortLeq(Sonalib::Sonameter::kAuxBand));
        results.leqRows = bandLeqRows(settings_.leqSeconds, key, lists, overloadFlags, item.stretches);
    }
    fileTimeToCalendar(key, results.end);
    results.bandCount = bandCount;
    results.hasResults = true;
    return results;
}

// The worker: computes the item, files its results in the entry made for it, and writes whatever
// is ready. Nothing escapes, so the item is always marked done and the pending count always falls.
void WorkQueue::runWorkItem(structThrdParam* item)
{
    Sonalib::setFlushDenormals();
    structItemResults results;
    // What failed is said while the exception is alive; emptying the results allocates nothing.
    try {
        results = computeItem(*item);
    } catch (const std::bad_alloc&) {
        std::lock_guard<std::mutex> lock(resultsMutex_);
        reportFailure(nullptr, false);
        results = structItemResults{};
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(resultsMutex_);
        reportFailure(e.what(), false);
        results = structItemResults{};
    } catch (...) {
        std::lock_guard<std::mutex> lock(resultsMutex_);
        reportFailure("unknown failure", false);
        results = structItemResults{};
    }
    {
        std::lock_guard<std::mutex> lock(resultsMutex_);
        // The entry exists since the item was queued: filing it allocates nothing.
        const auto entry = results_.find(item->sequence);
        if (entry != results_.end()) {
            entry->second = std::move(results);
            entry->second.ready = true;
        }
        flushReadyResults();
    }
    item->done.store(1);
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        pending_.fetch_sub(1);
    }
    queueChanged_.notify_all();
}

// Joins the threads whose items are done. Run thread, without queueMutex_.
void WorkQueue::reapFinishedWorkers()
{
    for (auto it = running_.begin(); it != running_.end();) {
        if (it->item->done.load() == 1) {
            if (it->thread.joinable())
                it->thread.join();
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
}

// Blocks until another item may be read and handed over: fewer than the limit pending, and the
// process below 1 GiB unless nothing is pending (then waiting could never end).
void WorkQueue::waitForWorkCapacity()
{
    reapFinishedWorkers();
    std::unique_lock<std::mutex> lock(queueMutex_);
    for (;;) {
        const uint32_t pending = pending_.load();
        if (pending < limit_ && (pending == 0 || processWorkingSetSize() <= kWorkingSetLimitBytes))
            break;
        // A finishing worker signals; the timeout only re-reads the memory figure.
        queueChanged_.wait_for(lock, std::chrono::milliseconds(50));
    }
    lock.unlock();
    reapFinishedWorkers();
}

bool WorkQueue::queueWorkItem(std::shared_ptr<structThrdParam>& current, float temperature)
{
    structThrdParam& item = *current;
    if (item.recordFlags.empty())
        return true;
    const bool bandWork = item.octave.bandCount != 0 || item.aux.filterType != FilterType::None;
    if (bandWork)
        waitForWorkCapacity();   // before the read, so at most one item's audio waits unprocessed

    const uint64_t count = item.recordFlags.size() * kSamplesPerRecord;
    item.samples.assign(count, 0);
    const bool read = audio_.readAudioSamples(item.samples.data(), count, item.blockTime);
    item.temperature = temperature;
    if (audioReadObserver_)
        audioReadObserver_(item, read);
    auto fresh = newWorkItem();
    if (!read) {
        // Dropped: re-reading it later would take audio from the wrong place in the stream.
        audio_.close();
        streamContinues_ = false;
        current = fresh;
        return false;
    }
    if (streamContinues_)
        item.warmUpSamples = std::move(previousTail_);
    const uint64_t keep = std::min<uint64_t>(kWarmUpSamples, count);
    previousTail_.assign(item.samples.end() - static_cast<std::ptrdiff_t>(keep), item.samples.end());
    streamContinues_ = true;
    if (!bandWork) {
        current = fresh;
        return true;
    }

    // Everything that can fail to allocate is done before the worker starts: the results entry
    // and the running list's slot.
    item.sequence = nextSequence_;
    {
        std::lock_guard<std::mutex> lock(resultsMutex_);
        results_.emplace(item.sequence, structItemResults{});
    }
    running_.emplace_back();
    ++nextSequence_;
    running_.back().item = current;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        pending_.fetch_add(1);
    }
    try {
        running_.back().thread = std::thread(&WorkQueue::runWorkItem, this, current.get());
    } catch (const std::system_error&) {
        runWorkItem(current.get());   // no thread to be had: the run thread does the work
    }
    current = fresh;
    return true;
}

void WorkQueue::finish()
{
    {
        std::unique_lock<std::mutex> lock(queueMutex_);
        queueChanged_.wait(lock, [this] { return pending_.load() == 0; });
    }
    reapFinishedWorkers();
    std::lock_guard<std::mutex> lock(resultsMutex_);
    // Every item is done: whatever is left is written in order.
    finished_ = true;
    while (!results_.empty()) {
        nextToWrite_ = results_.begin()->first;
        flushReadyResults();
    }
    outputs_.bands.close();
    outputs_.filtered.close();
    outputs_.leq.closeBand();
}
