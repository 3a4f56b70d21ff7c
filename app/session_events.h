// The noise events of one session run: found in the level records as they are read, their clips
// made from the audio by the run's worker pool, their band spectra taken from the one-second
// band Leqs that the work queue measures anyway, and the events files written with the console
// line at the session's end. Only with -events.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "input/audio_map.h"
#include "input/session.h"
#include "platform/checks.h"
#include "processing/worker_pool.h"
#include "results/events_file.h"
#include "results/header_info.h"
#include "results/meter_vocabulary.h"
#include "statistics/band_statistics.h"
#include "statistics/noise_events.h"

struct structLevelFileHeader;
struct structLevelRecord;


class SessionEvents {
public:
    // Creates the events files (a file that cannot be created is said by its writer and leaves
    // the events of this session unwritten); the clips are read from the session's audio map.
    // No filter bank: no spectra (spectra() false). A session without audio gets no clips and no
    // spectra.
    SessionEvents(const structEventSettings& settings, const structOutputNaming& naming, const structSession& session,
                  const AudioMap& audio, const structOctaveSettings& octave, WorkerPool& workers);
    // Waits for the clips handed to the pool (those not started are skipped).
    ~SessionEvents();
    SessionEvents(const SessionEvents&) = delete;
    SessionEvents& operator=(const SessionEvents&) = delete;

    // Whether the events get spectra: the work queue then keeps its band seconds and hands them
    // to addBandSeconds.
    bool spectra() const { return spectra_; }

    // One level record, in order; the clip of an event decided by it goes to the pool.
    void addRecord(const structLevelFileHeader& header, const structLevelRecord& record);
    // The one-second blocks of a work item, items in time order (from the work queue's workers):
    // the spectra of the events they complete. Kept only as long as an event may still need them.
    void addBandSeconds(std::vector<structBandSecond>&& seconds);
    // The session's end: the last events are decided, the workers finish, the files are written
    // (the header only when the session had one) and the console says how many events there were.
    // Returns the first failure of the events files and clips, or ok.
    Status finish(const std::string& sessionName, const structHeaderInfo* header, TimeWeighting generalTimeWeighting);

private:
    struct structEntry {
        structNoiseEvent event;
        std::string clip;                  // the clip's file name; empty when it has none. Written
                                           // under its temporary name until its row is written
        std::vector<float> spectrum;       // empty when the audio does not cover it
    };

    void removeEarlierClips();
    void takeDecided();
    void runClipJob(structEntry& entry);
    void writeClip(structEntry& entry);
    // Caller holds secondsMutex_.
    void resolveSpectra(bool final);
    void dropUnneededSeconds();

    const structEventSettings settings_;
    const structOutputNaming naming_;
    const structOctaveSettings octave_;
    const bool triggered_;                 // clips stay inside the recording that holds them
    const AudioMap& audio_;
    const bool haveAudio_;
    WorkerPool& workers_;
    const std::string clipDirectory_;
    NoiseEventDetector detector_;
    EventsFile file_;
    bool fileOpen_ = false;
    bool clipDirectoryMade_ = false;
    std::deque<structEntry> entries_;      // references stay valid as it grows

    // mutex_ guards the clip jobs' counts, skipClips_ and clipFailure_; a clip job owns its entry
    // until it counts it done. changed_, notified under the lock (this may be gone once it is let
    // go), wakes the run thread.
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t done_ = 0;
    uint64_t queued_ = 0;
    bool skipClips_ = false;               // the session ends without its events files
    Status clipFailure_;                   // the first clip that could not be written or removed

    // Spectra. secondsMutex_ guards the band seconds kept, the events waiting for theirs and the
    // earliest start of an event not yet decided; a waiting event's spectrum is written under it.
    const bool spectra_;
    CheckedMutex secondsMutex_;
    std::deque<structBandSecond> seconds_;
    std::vector<structEntry*> waiting_;
    FileTime undecidedFrom_ = 0;
    uint32_t recordsSinceUpdate_ = 0;
};
