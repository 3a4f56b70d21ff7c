#include "processing/work_queue.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <system_error>

#include "platform/console.h"
#include "processing/block_conditioning.h"
#include "processing/rating_measure.h"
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

WorkQueue::WorkQueue(WorkerPool& pool, const structWorkerSettings& settings, const std::vector<float>& percentiles,
                     const structOctaveSettings& octave, const structAuxSettings& aux, const AudioMap& audio,
                     structBandOutputs outputs)
    : pool_(pool), limit_(pool.size()), settings_(settings), audio_(audio), outputs_(outputs), itemOctave_(octave),
      itemAux_(aux), itemRating_(outputs.rating != nullptr)
{
    for (const float p : percentiles)
        itemPercentiles_.push_back(wholePercentile(p));
    spareSamples_.reserve(limit_ + 1);
}

WorkQueue::~WorkQueue()
{
    finish();
}

std::shared_ptr<structWorkItem> WorkQueue::newWorkItem() const
{
    auto item = std::make_shared<structWorkItem>();
    item->percentiles = itemPercentiles_;
    item->octave = itemOctave_;
    item->aux = itemAux_;
    item->rating = itemRating_;
    return item;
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

void WorkQueue::setIntervalLaeq(FileTime intervalEnd, double laeqDb)
{
    std::lock_guard<CheckedMutex> lock(resultsMutex_);
    intervalLaeq_[intervalEnd] = laeqDb;
}

// Counts an item's rating measure into its interval's; an item of a later interval first writes
// the row of the interval gathered so far. Caller holds resultsMutex_, items come in queue order.
void WorkQueue::addRating(structItemResults& results)
{
    OB_CHECK_HELD(resultsMutex_);
    if (!results.rating)
        return;
    if (ratingPending_ && results.ratingInterval != ratingPendingInterval_)
        writePendingRating();
    if (!ratingPending_) {
        ratingPending_ = true;
        ratingPendingInterval_ = results.ratingInterval;
    }
    appendRatingMeasure(ratingPendingMeasure_, std::move(*results.rating), false);
    ratingPendingEnergy_ += results.recordsLeqAEnergy;
    ratingPendingCount_ += results.recordsLeqACount;
}

// The row of the interval gathered: its LAeq from its general row, or (an interval whose row the
// run never wrote) its recordings' records.
void WorkQueue::writePendingRating()
{
    OB_CHECK_HELD(resultsMutex_);
    if (!ratingPending_)
        return;
    double laeq = 0.0;
    if (const auto known = intervalLaeq_.find(ratingPendingInterval_); known != intervalLaeq_.end())
        laeq = known->second;
    else if (ratingPendingCount_ > 0)
        laeq = 10.0 * std::log10(ratingPendingEnergy_ / static_cast<double>(ratingPendingCount_));
    intervalLaeq_.erase(intervalLaeq_.begin(), intervalLaeq_.upper_bound(ratingPendingInterval_));
    structCalendarTime end;
    if (outputs_.rating != nullptr && ratingPendingMeasure_.audioSamples > 0 &&
        fileTimeToCalendar(ratingPendingInterval_, end)) {
        structClockTime time = clockTimeOf(end);
        time.tenth = 0;
        const structRatingRow row = ratingRowOf(ratingPendingMeasure_, laeq, time);
        outputs_.rating->writeRow(row);
        ++ratingCounts_.rows;
        if ((row.tone && row.tone->adjustmentDb > 0.0) || !row.tonalBands.empty())
            ++ratingCounts_.tonal;
        if (row.onset && row.onset->adjustmentDb > 0.0)
            ++ratingCounts_.impulsive;
    }
    ratingPending_ = false;
    ratingPendingMeasure_ = structRatingMeasure{};
    ratingPendingEnergy_ = 0.0;
    ratingPendingCount_ = 0;
}

// Writes every filed item whose predecessors have all been written, and keeps its band seconds
// for deliverBandSeconds. Caller holds resultsMutex_. An item whose rows cannot be formatted is
// said and passed over, so later items still flow.
void WorkQueue::flushReadyResults()
{
    OB_CHECK_HELD(resultsMutex_);
    for (auto it = results_.find(nextToWrite_); it != results_.end() && (it->second.results.ready || finished_);
         it = results_.find(nextToWrite_)) {
        const uint64_t sequence = it->first;
        structItemResults results = std::move(it->second.results);
        results_.erase(it);
        ++nextToWrite_;
        try {
            writeItemResults(results);
            addRating(results);
            if (bandSecondsObserver_ && !results.seconds.empty())
                secondsToDeliver_.emplace_back(sequence, std::move(results.seconds));
        } catch (const std::bad_alloc&) {
            consolePrint("Error Allocating Memory\r\n");
        }
    }
}

// Hands the band seconds of the items written to the observer, in sequence order and outside
// resultsMutex_: one thread at a time delivers, the others leave what they kept to it. Caller
// holds no lock of the queue.
void WorkQueue::deliverBandSeconds()
{
    std::unique_lock<CheckedMutex> lock(resultsMutex_);
    if (delivering_)
        return;
    delivering_ = true;
    while (!secondsToDeliver_.empty()) {
        auto [sequence, seconds] = std::move(secondsToDeliver_.front());
        secondsToDeliver_.pop_front();
        OB_CHECK(!lastDelivered_ || sequence > *lastDelivered_, "band seconds go out in queue order");
        lastDelivered_ = sequence;
        lock.unlock();
        try {
            bandSecondsObserver_(std::move(seconds));
        } catch (const std::bad_alloc&) {
            consolePrint("Error Allocating Memory\r\n");
        }
        lock.lock();
    }
    delivering_ = false;
}

// Says what failed in a worker; a configuration failure once per session (every item would
// repeat it), any other failure once per item. Caller holds resultsMutex_.
void WorkQueue::reportFailure(const char* what, bool configuration)
{
    OB_CHECK_HELD(resultsMutex_);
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

// Configures a meter for the piece and measures it. False when the meter cannot be configured
// (said once per session); other failures escape.
bool WorkQueue::measureItemPiece(const structWorkPiece& piece, structPieceResults& results)
{
    const structWorkItem& item = *piece.item;
    if (item.octave.bandSet == BandSet::None && item.aux.filterType == FilterType::None) {
        if (item.rating)
            results.rating = measureRating(piece, settings_);
        return true;   // the rating alone
    }
    Sonalib::Status configured;
    const std::unique_ptr<Sonalib::Sonameter> meter = configureSonameter(item, configured);
    if (!configured.isOk()) {
        if (item.rating)
            results.rating = measureRating(piece, settings_);
        std::lock_guard<CheckedMutex> lock(resultsMutex_);
        reportFailure(configured.message().c_str(), true);
        return false;
    }
    // The rating takes its audio from the meter's feed, and LpAF from the meter's A weighting
    // where it has one.
    std::optional<RatingTap> rating;
    if (item.rating) {
        rating.emplace();
        meter->setTap(&*rating);
    }
    results = measurePiece(piece, *meter, settings_);
    meter->setTap(nullptr);
    if (rating)
        results.rating = rating->take(piece);
    return true;
}

// One item's rows from its pieces' results, in order: the band statistics over all of its audio
// and its band Leq series.
WorkQueue::structItemResults WorkQueue::mergeItem(const structWorkItem& item, std::vector<structPieceResults>& pieces)
{
    structItemResults results;
    FileTime key = item.rowTime;
    // An item's rows are stamped at the whole second of the record that closed it.
    structClockTime closing = item.blockTime;
    closing.tenth = 0;
    if (!item.closedEarly && !clockToFileTime(closing, key)) {
        consolePrint("MSG: Band results dropped - invalid time %04u-%02u-%02u %02u:%02u:%02u\r\n",
                     item.blockTime.year, item.blockTime.month, item.blockTime.day, item.blockTime.hour,
                     item.blockTime.minute, item.blockTime.second);
        return results;
    }
    structPieceResults all;
    structRatingMeasure rating;
    const std::vector<structPiecePlan> plans = planPieces(item.stretches);
    for (size_t p = 0; p < pieces.size(); ++p) {
        if (item.rating)
            appendRatingMeasure(rating, std::move(pieces[p].rating), p < plans.size() && !plans[p].startsStretch);
        appendPiece(all, std::move(pieces[p]));
    }
    pieces.clear();

    const unsigned bandCount = item.octave.bandCount();
    structItemFacts facts;
    facts.minimumBattery = item.minimumBattery;
    facts.temperature = item.temperature;
    facts.error = item.error;
    results.stats = bandStatisticsOf(all.bands, item.percentiles, facts);
    if (bandCount != 0 && (settings_.leqSeconds != 0 || bandSecondsObserver_)) {
        std::vector<const std::vector<Sonalib::Leq>*> lists;
        for (const auto& band : all.bands)
            lists.push_back(&band.shortLeq);
        std::vector<uint64_t> pieceRecords;
        for (const auto& plan : planPieces(item.stretches))
            pieceRecords.push_back(plan.count);
        if (settings_.leqSeconds != 0)
            results.leqRows = bandLeqRows(settings_.leqSeconds, key, lists, all.overloadFlags, item.stretches,
                                          item.closedEarly, pieceRecords);
        if (bandSecondsObserver_) {
            lists.resize(std::min<size_t>(lists.size(), bandCount));   // the extra channel is no band
            results.seconds = bandSeconds(item.stretches, pieceRecords, lists);
        }
    }
    fileTimeToCalendar(key, results.end);
    if (item.rating && rating.audioSamples > 0 && ratingIntervalTicks_ != 0) {
        // A record stands for the 100 ms ending at its time: one on a boundary ends its interval.
        const FileTime last = item.stretches.empty() ? key : item.stretches.back().lastRecord;
        results.ratingInterval = (last + ratingIntervalTicks_ - 1) / ratingIntervalTicks_ * ratingIntervalTicks_;
        results.rating = std::move(rating);
        results.recordsLeqAEnergy = item.recordsLeqAEnergy;
        results.recordsLeqACount = item.recordsLeqACount;
    }
    results.bandCount = bandCount;
    results.hasResults = true;
    return results;
}

// Measures a piece and lets go of its audio: its buffer serves the next read now, not when the
// worker lets go of the piece. False when it could not be measured; a failure other than the
// meter's configuration is said here, while its exception is alive, once per item.
bool WorkQueue::measureOrReport(structWorkPiece& piece, structPieceResults& results)
{
    try {
        const bool measured = measureItemPiece(piece, results);
        keepSpareSamples(std::move(piece.samples));
        std::vector<int16_t>().swap(piece.warmUpSamples);
        std::vector<int16_t>().swap(piece.lookaheadSamples);
        return measured;
    } catch (const std::bad_alloc&) {
        reportPieceFailure(piece.item->sequence, nullptr);
    } catch (const std::exception& e) {
        reportPieceFailure(piece.item->sequence, e.what());
    } catch (...) {
        reportPieceFailure(piece.item->sequence, "unknown failure");
    }
    return false;
}

// Says an item's failure unless one of its pieces said one already, and marks the item failed.
void WorkQueue::reportPieceFailure(uint64_t sequence, const char* what)
{
    std::lock_guard<CheckedMutex> lock(resultsMutex_);
    const auto entry = results_.find(sequence);
    if (entry == results_.end() || !entry->second.failed)
        reportFailure(what, false);
    if (entry != results_.end())
        entry->second.failed = true;
}

// Files a piece's results in its item's entry and writes whatever is ready. When it was the
// item's last piece and none failed, returns the item and moves its pieces' results to pieces.
std::shared_ptr<const structWorkItem> WorkQueue::filePiece(const structWorkPiece& piece, structPieceResults&& results,
                                                           bool measured, std::vector<structPieceResults>& pieces)
{
    std::shared_ptr<const structWorkItem> item;
    std::lock_guard<CheckedMutex> lock(resultsMutex_);
    // The entry and its slots exist since the item was queued: filing allocates nothing.
    const auto entry = results_.find(piece.item->sequence);
    if (entry != results_.end()) {
        structItemEntry& e = entry->second;
        if (measured && piece.index < e.pieces.size())
            e.pieces[piece.index] = std::move(results);
        else
            e.failed = true;
        if (++e.piecesFiled == e.pieceCount) {
            if (e.failed) {
                e.results.ready = true;   // no rows: the item is passed over
                e.pieces.clear();
            } else {
                pieces = std::move(e.pieces);
                item = e.item;
            }
            e.item.reset();
        }
    }
    flushReadyResults();
    return item;
}

// Merges an item's pieces outside the lock (the other workers go on filing and writing
// meanwhile), files its rows and writes whatever is ready.
void WorkQueue::fileItem(const structWorkItem& item, std::vector<structPieceResults>& pieces)
{
    structItemResults merged;
    try {
        merged = mergeItem(item, pieces);
    } catch (const std::bad_alloc&) {
        std::lock_guard<CheckedMutex> lock(resultsMutex_);
        reportFailure(nullptr, false);
        merged = structItemResults{};
    } catch (const std::exception& e) {
        std::lock_guard<CheckedMutex> lock(resultsMutex_);
        reportFailure(e.what(), false);
        merged = structItemResults{};
    }
    std::lock_guard<CheckedMutex> lock(resultsMutex_);
    const auto entry = results_.find(item.sequence);
    if (entry != results_.end()) {
        entry->second.results = std::move(merged);
        entry->second.results.ready = true;
    }
    flushReadyResults();
}

// One piece on a worker: measured, filed, and, when it is its item's last, merged into the item's
// rows; whatever is ready is written and its band seconds handed on. Nothing escapes, so the
// pending count always falls.
void WorkQueue::runWorkPiece(structWorkPiece& piece)
{
    Sonalib::setFlushDenormals();
    structPieceResults results;
    const bool measured = measureOrReport(piece, results);
    std::vector<structPieceResults> pieces;
    if (const auto item = filePiece(piece, std::move(results), measured, pieces))
        fileItem(*item, pieces);
    if (bandSecondsObserver_)
        deliverBandSeconds();
    // Notified under the lock: once it is let go the run thread may finish and the queue be gone.
    std::lock_guard<std::mutex> lock(queueMutex_);
    pending_.fetch_sub(1);
    queueChanged_.notify_all();
}

// Hands a piece whose audio was read to the pool. The caller waited for capacity, so fewer than
// limit_ pieces are pending.
void WorkQueue::handOver(std::shared_ptr<structWorkPiece> piece)
{
    // Made before it counts as pending: a job that could not be made is none to wait for.
    std::function<void()> job = [this, piece = std::move(piece)] { runWorkPiece(*piece); };
    pending_.fetch_add(1);
    pool_.submit(std::move(job));
}

// Blocks until another item may be read and handed over: fewer than the limit pending, and the
// process below 1 GiB unless nothing is pending (then waiting could never end).
void WorkQueue::waitForWorkCapacity()
{
    std::unique_lock<std::mutex> lock(queueMutex_);
    for (;;) {
        const uint32_t pending = pending_.load();
        if (pending < limit_ && (pending == 0 || processWorkingSetSize() <= kWorkingSetLimitBytes))
            break;
        // A finishing worker signals; the timeout only re-reads the memory figure.
        queueChanged_.wait_for(lock, std::chrono::milliseconds(50));
    }
}

std::vector<int16_t> WorkQueue::takeSpareSamples()
{
    std::lock_guard<std::mutex> lock(spareMutex_);
    if (spareSamples_.empty())
        return {};
    std::vector<int16_t> samples = std::move(spareSamples_.back());
    spareSamples_.pop_back();
    return samples;
}

void WorkQueue::keepSpareSamples(std::vector<int16_t>&& samples)
{
    std::vector<int16_t> done = std::move(samples);
    samples.clear();
    std::lock_guard<std::mutex> lock(spareMutex_);
    if (spareSamples_.size() < spareSamples_.capacity())
        spareSamples_.push_back(std::move(done));
}   // a buffer beyond the reserved room is freed here

// The audio up to the end of this piece that the next piece may warm up with: the last
// kPieceWarmUpSamples + kDecimationCycle samples.
void WorkQueue::keepWarmUpTail(const structWorkPiece& piece)
{
    constexpr uint64_t keep = kPieceWarmUpSamples + kDecimationCycle;
    const auto& samples = piece.samples;
    const uint64_t fromPiece = std::min<uint64_t>(keep, samples.size());
    const uint64_t fromBefore = std::min<uint64_t>(keep - fromPiece, piece.warmUpSamples.size());
    std::vector<int16_t> tail;
    tail.reserve(static_cast<size_t>(fromPiece + fromBefore));
    tail.insert(tail.end(), piece.warmUpSamples.end() - static_cast<std::ptrdiff_t>(fromBefore),
                piece.warmUpSamples.end());
    tail.insert(tail.end(), samples.end() - static_cast<std::ptrdiff_t>(fromPiece), samples.end());
    previousTail_ = std::move(tail);
}

// The audio a piece's meter runs through uncounted before its own: the end of the audio read
// last when the piece continues it (inside a stretch, in the decimation phase the stretch's meter
// would be in); else the audio recorded just before it, when there are kWarmUpSamples of it (a
// gap in the level records only); else its own start looped (a session's first audio, a new
// recording), so that no meter starts from rest. stretchWarmUp: the warm-up of the first piece of
// the stretch, set there.
void WorkQueue::chooseWarmUp(structWorkPiece& piece, const structPiecePlan& plan, uint64_t& stretchWarmUp)
{
    const bool continues = previousRead_ && plan.audioStart == previousEnd_;
    if (continues) {
        const uint64_t warmUp =
            plan.startsStretch
                ? std::min<uint64_t>(kWarmUpSamples, previousTail_.size())
                : pieceWarmUpLength(previousTail_.size(), stretchWarmUp + plan.stretchOffset * kSamplesPerRecord);
        piece.warmUpSamples.assign(previousTail_.end() - static_cast<std::ptrdiff_t>(warmUp), previousTail_.end());
        if (plan.startsStretch)
            stretchWarmUp = warmUp;
        return;
    }
    piece.startsAudio = true;
    // Whole groups of 3 samples (625 ticks), so the read starts on the sample the audio holds.
    uint64_t before = audio_.contiguousBefore(plan.audioStart, kWarmUpSamples);
    before -= before % 3;
    if (before == kWarmUpSamples) {
        piece.warmUpSamples.resize(kWarmUpSamples);
        audio_.read(plan.audioStart - timeAfterSamples(0, kWarmUpSamples), kWarmUpSamples, piece.warmUpSamples.data());
        piece.warmUpRecorded = true;
    } else {
        piece.warmUpSamples = settledWarmUp(piece.samples);
        piece.recordedBefore.resize(static_cast<size_t>(before));
        if (before != 0)
            audio_.read(plan.audioStart - timeAfterSamples(0, before), before, piece.recordedBefore.data());
    }
    stretchWarmUp = piece.warmUpSamples.size();
}

// Stamps an item for the queue: the temperature, its place in queue order, and its runs of
// records (an item gathered without them is taken as one run ending at its last record).
void WorkQueue::sealItem(structWorkItem& item, float temperature)
{
    item.temperature = temperature;
    item.sequence = nextSequence_;
    FileTime last = 0;
    if (item.stretches.empty() && clockToFileTime(item.blockTime, last))
        item.stretches.push_back(structAudioStretch{item.recordFlags.size(), last});
}

// Reads a piece's audio, with the audio just after it when it is not the item's last (which
// closes its last statistics steps as one meter running on would close them), and chooses its
// warm-up. False when nothing of it could be read.
bool WorkQueue::readPiece(structWorkPiece& piece, const structPiecePlan& plan, uint64_t& stretchWarmUp)
{
    const uint64_t length = plan.count * kSamplesPerRecord;
    const uint64_t lookahead = plan.lastOfItem ? 0 : kStepLookaheadSamples;
    // A kept buffer is filled whole by the read: audio, or zeros where no file holds any.
    piece.samples = takeSpareSamples();
    if (piece.samples.capacity() < length + lookahead)
        piece.samples.clear();   // grown from empty: nothing stale is copied
    piece.samples.resize(length + lookahead);
    const bool read = audio_.read(plan.audioStart, length + lookahead, piece.samples.data()) > 0;
    piece.lookaheadSamples.assign(piece.samples.end() - static_cast<std::ptrdiff_t>(lookahead), piece.samples.end());
    piece.samples.resize(length);
    if (read)
        chooseWarmUp(piece, plan, stretchWarmUp);
    return read;
}

// The audio read last now ends with this piece's: the next piece may continue it.
void WorkQueue::rememberAudioEnd(const structWorkPiece& piece, const structPiecePlan& plan)
{
    keepWarmUpTail(piece);
    previousEnd_ = plan.audioStart + plan.count * kTicksPerRecord;
    previousRead_ = true;
}

// The item's results entry with a slot per piece, made before its first piece is handed over so
// that no worker allocates to file a piece.
void WorkQueue::openItemEntry(const std::shared_ptr<structWorkItem>& item, uint32_t pieceCount)
{
    std::lock_guard<CheckedMutex> lock(resultsMutex_);
    structItemEntry& entry = results_[item->sequence];
    entry.item = item;
    entry.pieceCount = pieceCount;
    entry.pieces.resize(pieceCount);
}

bool WorkQueue::queueWorkItem(std::shared_ptr<structWorkItem>& current, float temperature)
{
    structWorkItem& item = *current;
    if (item.recordFlags.empty())
        return true;
    const bool bandWork =
        item.octave.bandSet != BandSet::None || item.aux.filterType != FilterType::None || item.rating;
    sealItem(item, temperature);
    const std::vector<structPiecePlan> plans = planPieces(item.stretches);
    const auto pieceCount = static_cast<uint32_t>(plans.size());
    auto fresh = newWorkItem();

    uint64_t stretchWarmUp = 0;   // the warm-up of the first piece of the stretch being read
    for (uint32_t index = 0; index < pieceCount; ++index) {
        const structPiecePlan& plan = plans[index];
        if (bandWork)
            waitForWorkCapacity();   // before the read, so at most one piece's audio waits unprocessed
        auto piece = pieceOf(current, plan.firstRecord, plan.count);
        piece->index = index;
        piece->continuesItem = !plan.startsStretch;
        piece->audioStart = plan.audioStart;
        const bool read = readPiece(*piece, plan, stretchWarmUp);
        if (audioReadObserver_)
            audioReadObserver_(*piece, read);
        std::vector<int16_t>().swap(piece->recordedBefore);   // the observer's only
        if (!read && index == 0) {
            // Dropped: nothing of its audio could be read.
            previousRead_ = false;
            current = fresh;
            return false;
        }
        rememberAudioEnd(*piece, plan);
        if (!bandWork) {
            keepSpareSamples(std::move(piece->samples));
            continue;
        }
        if (index == 0)
            openItemEntry(current, pieceCount);
        handOver(std::move(piece));
    }
    if (bandWork)
        ++nextSequence_;
    current = fresh;
    return true;
}

void WorkQueue::finish()
{
    {
        std::unique_lock<std::mutex> lock(queueMutex_);
        queueChanged_.wait(lock, [this] { return pending_.load() == 0; });
    }
    {
        std::lock_guard<CheckedMutex> lock(resultsMutex_);
        // Every item is done: whatever is left is written in order.
        finished_ = true;
        while (!results_.empty()) {
            nextToWrite_ = results_.begin()->first;
            flushReadyResults();
        }
    }
    if (bandSecondsObserver_)
        deliverBandSeconds();
    std::lock_guard<CheckedMutex> lock(resultsMutex_);
    try {
        writePendingRating();
    } catch (const std::bad_alloc&) {
        consolePrint("Error Allocating Memory\r\n");
    }
    outputs_.bands.close();
    outputs_.filtered.close();
    outputs_.leq.closeBand();
    if (outputs_.rating != nullptr)
        outputs_.rating->close();
}
