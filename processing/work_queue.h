// The work queue of one session: work items handed from the run thread in pieces of at most
// kRecordsPerPiece records to the run's worker pool, at most as many pieces at once as the pool
// has threads and fewer while the process's memory is high. The pieces of an item merge into the
// item's rows, which are written to the band, filtered channel and band Leq files in queue order,
// whatever order the workers finish in.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "input/audio_map.h"
#include "platform/checks.h"
#include "processing/block_conditioning.h"
#include "processing/processing_setup.h"
#include "processing/work_item.h"
#include "processing/worker_pool.h"
#include "results/band_files.h"
#include "results/filtered_file.h"
#include "results/leq_file.h"
#include "results/rating_file.h"
#include "statistics/band_statistics.h"

// Where a session's band results go. Written only by the queue, in queue order.
struct structBandOutputs {
    BandFiles& bands;
    FilteredFile& filtered;
    LeqFiles& leq;
    RatingFile* rating = nullptr;   // -rating
};

// The rating rows written in a session, and how many of them carry a tonal or impulse adjustment
// (or a band of the tonal screening).
struct structRatingCounts {
    unsigned rows = 0;
    unsigned tonal = 0;
    unsigned impulsive = 0;
};

// Called for each piece of a queued item after its audio was read, before it is handed to a
// worker (the hourly summary path); read tells whether the audio read succeeded.
using AudioReadObserver = std::function<void(const structWorkPiece& piece, bool read)>;

// Called with the one-second blocks of every item that had band work, in queue order, after its
// rows are written (the noise events' spectra); from one worker at a time, holding no lock of the
// queue.
using BandSecondsObserver = std::function<void(std::vector<structBandSecond>&& seconds)>;

class WorkQueue {
public:
    // At most as many pieces processed or waiting at once as the pool has threads. New items copy
    // the percentiles (truncated to whole numbers), octave and extra channel settings given here.
    WorkQueue(WorkerPool& pool, const structWorkerSettings& settings, const std::vector<float>& percentiles,
              const structOctaveSettings& octave, const structAuxSettings& aux, const AudioMap& audio,
              structBandOutputs outputs);
    // Waits for every item and writes what is left (finish).
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // A fresh item gathering records, with its own copy of the settings.
    std::shared_ptr<structWorkItem> newWorkItem() const;
    void setAudioReadObserver(AudioReadObserver observer) { audioReadObserver_ = std::move(observer); }
    // Set before the first item is queued, with a worker settings' bandSeconds on.
    void setBandSecondsObserver(BandSecondsObserver observer) { bandSecondsObserver_ = std::move(observer); }

    // Reads the current item's audio piece by piece, by time (each run of records 100 ms apart
    // its own pieces), and hands each piece to a worker; current is then a fresh item. A piece
    // whose audio does not continue the audio read last warms up on the audio recorded before it,
    // where there is any. An item without records stays current (returns true). An item whose audio
    // cannot be read at all is dropped (returns false). An item without band or extra channel work
    // is not handed over (its pieces only go to the audio read observer).
    bool queueWorkItem(std::shared_ptr<structWorkItem>& current, float temperature);

    // Waits for every item, writes what is left and closes the band, filtered channel, band Leq
    // and rating files.
    void finish();
    // After finish: the rating rows written.
    structRatingCounts ratingCounts() const { return ratingCounts_; }
    // -rating: the statistics interval, set before the first item is queued. An item's rating
    // counts into the interval its last record ends; the items of one interval (the recordings of
    // a triggered session) make one row.
    void setRatingInterval(FileTime intervalTicks) { ratingIntervalTicks_ = intervalTicks; }
    // The interval ending at intervalEnd has this A-weighted Leq from the level records (run
    // thread, when its general row is written: before any item of a later interval is queued).
    void setIntervalLaeq(FileTime intervalEnd, double laeqDb);

private:
    // What one finished item leaves for the files.
    struct structItemResults {
        bool ready = false;                     // the worker has filed them
        bool hasResults = false;
        structCalendarTime end;
        unsigned bandCount = 0;
        std::vector<structBandStats> stats;     // bands, then the extra channel
        std::vector<structLeqRow> leqRows;      // the item's band Leq series
        std::vector<structBandSecond> seconds;  // for the band seconds observer
        // -rating: the item's measure, the interval it counts into, its records' LEQ-A.
        std::optional<structRatingMeasure> rating;
        FileTime ratingInterval = 0;
        double recordsLeqAEnergy = 0.0;
        uint64_t recordsLeqACount = 0;
    };
    // An item from its queueing until its rows are written: the pieces' results as they come in.
    struct structItemEntry {
        structItemResults results;
        std::shared_ptr<const structWorkItem> item;   // settings and facts; its audio is in the pieces
        uint32_t pieceCount = 0;
        uint32_t piecesFiled = 0;
        bool failed = false;                         // a piece failed: the item has no rows
        std::vector<structPieceResults> pieces;
    };

    // Run thread: queueWorkItem's steps.
    void sealItem(structWorkItem& item, float temperature);
    bool readPiece(structWorkPiece& piece, const structPiecePlan& plan, uint64_t& stretchWarmUp);
    void rememberAudioEnd(const structWorkPiece& piece, const structPiecePlan& plan);
    void openItemEntry(const std::shared_ptr<structWorkItem>& item, uint32_t pieceCount);
    void handOver(std::shared_ptr<structWorkPiece> piece);

    // Worker jobs: runWorkPiece's steps.
    void runWorkPiece(structWorkPiece& piece);
    bool measureOrReport(structWorkPiece& piece, structPieceResults& results);
    void reportPieceFailure(uint64_t sequence, const char* what);
    std::shared_ptr<const structWorkItem> filePiece(const structWorkPiece& piece, structPieceResults&& results,
                                                    bool measured, std::vector<structPieceResults>& pieces);
    void fileItem(const structWorkItem& item, std::vector<structPieceResults>& pieces);
    bool measureItemPiece(const structWorkPiece& piece, structPieceResults& results);
    structItemResults mergeItem(const structWorkItem& item, std::vector<structPieceResults>& pieces);
    void keepWarmUpTail(const structWorkPiece& piece);
    void chooseWarmUp(structWorkPiece& piece, const structPiecePlan& plan, uint64_t& stretchWarmUp);
    void writeItemResults(const structItemResults& results);
    void flushReadyResults();
    void deliverBandSeconds();
    void addRating(structItemResults& results);
    void writePendingRating();
    void reportFailure(const char* what, bool configuration);
    void waitForWorkCapacity();
    std::vector<int16_t> takeSpareSamples();
    void keepSpareSamples(std::vector<int16_t>&& samples);

    WorkerPool& pool_;
    const unsigned limit_;
    const structWorkerSettings settings_;
    const AudioMap& audio_;
    structBandOutputs outputs_;

    // What new items copy; run thread only.
    std::vector<int32_t> itemPercentiles_;
    structOctaveSettings itemOctave_;
    structAuxSettings itemAux_;
    bool itemRating_ = false;

    // Run thread only: the sequence counter and audio continuity (the end of the audio read last,
    // its time, and whether there is any).
    uint64_t nextSequence_ = 0;
    std::vector<int16_t> previousTail_;
    FileTime previousEnd_ = 0;
    bool previousRead_ = false;
    AudioReadObserver audioReadObserver_;
    BandSecondsObserver bandSecondsObserver_;

    // queueMutex_ guards pending_ for the waits: the pieces handed over and not yet done (also
    // read without the lock, hence atomic). queueChanged_, notified under the lock (the queue may
    // be gone once the lock is let go), wakes the run thread.
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::atomic<uint32_t> pending_{0};

    // resultsMutex_ guards the results, the failure flags and every write of the band, filtered
    // channel and band Leq files: items by sequence, written strictly in sequence order. An item's
    // entry is made when its first piece is queued, so a worker never allocates to file a piece.
    // No two of the queue's mutexes are ever held at once, and none while an observer runs.
    CheckedMutex resultsMutex_;
    std::map<uint64_t, structItemEntry> results_;
    // The band seconds of written items, in sequence order, for the observer; delivering_: a
    // worker is handing them over (the others leave theirs to it); the sequence handed over last.
    std::deque<std::pair<uint64_t, std::vector<structBandSecond>>> secondsToDeliver_;
    bool delivering_ = false;
    std::optional<uint64_t> lastDelivered_;

    // The sample buffers of measured pieces, kept for the next reads (at most limit_ + 1, as
    // many as can be in use at once): a fresh piece buffer of tens of megabytes costs a page
    // fault per page and its zeroing on every piece. Room for them is reserved up front, so a
    // worker keeping one never allocates.
    std::mutex spareMutex_;
    std::vector<std::vector<int16_t>> spareSamples_;
    uint64_t nextToWrite_ = 0;
    // resultsMutex_ also guards the rating of the interval being gathered, the intervals' LAeq and
    // the counts.
    FileTime ratingIntervalTicks_ = 0;
    bool ratingPending_ = false;
    FileTime ratingPendingInterval_ = 0;
    structRatingMeasure ratingPendingMeasure_;
    double ratingPendingEnergy_ = 0.0;
    uint64_t ratingPendingCount_ = 0;
    std::map<FileTime, double> intervalLaeq_;
    structRatingCounts ratingCounts_;
    bool configurationFailureReported_ = false;
    bool finished_ = false;
};
