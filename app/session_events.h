// The noise events of one session run: found in the level records as they are read, their clips
// and band spectra made from the audio on worker threads of their own, and the events files
// written with the console line at the session's end. Only with -events.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "input/audio_map.h"
#include "input/session.h"
#include "processing/processing_setup.h"
#include "results/events_file.h"
#include "results/header_info.h"
#include "sonalib/meter_settings.h"
#include "statistics/noise_events.h"

struct structLevelFileHeader;
struct structLevelRecord;


class SessionEvents {
public:
    // Creates the events files (a file that cannot be created is said by its writer and leaves
    // the events of this session unwritten) and places the session's audio files on the time
    // line. No filter bank: no spectra. A session without audio gets no clips and no spectra.
    SessionEvents(const structEventSettings& settings, const structOutputNaming& naming, const structSession& session,
                  const structOctaveSettings& octave, const structWorkerSettings& worker, unsigned workerLimit);
    ~SessionEvents();
    SessionEvents(const SessionEvents&) = delete;
    SessionEvents& operator=(const SessionEvents&) = delete;

    // One level record, in order; an event decided by it goes to the workers.
    void addRecord(const structLevelFileHeader& header, const structLevelRecord& record);
    // The session's end: the last events are decided, the workers finish, the files are written
    // (the header only when the session had one) and the console says how many events there were.
    void finish(const std::string& sessionName, const structHeaderInfo* header, TimeWeighting generalTimeWeighting);

private:
    struct structEntry {
        structNoiseEvent event;
        std::string clip;                  // the clip's file name; empty when it has none
        std::vector<float> spectrum;       // empty when the audio does not cover it
    };

    void takeDecided();
    void work();
    void measure(structEntry& entry);

    const structEventSettings settings_;
    const structOutputNaming naming_;
    const structOctaveSettings octave_;
    const structWorkerSettings worker_;
    const bool triggered_;                 // clips stay inside the recording that holds them
    AudioMap audio_;
    const bool haveAudio_;
    const unsigned workerLimit_;
    const std::string clipDirectory_;
    NoiseEventDetector detector_;
    EventsFile file_;
    bool fileOpen_ = false;
    bool clipDirectoryMade_ = false;
    std::deque<structEntry> entries_;      // references stay valid as it grows

    // mutex_ guards jobs_ and stopping_; a worker owns the entry it took until it counts it done.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<structEntry*> jobs_;
    uint64_t done_ = 0;
    uint64_t queued_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
