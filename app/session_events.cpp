#include "app/session_events.h"

#include <algorithm>

#include "app/run_options.h"

#include "input/audio_time.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "processing/event_audio.h"
#include "results/text_format.h"

namespace {

// The band seconds kept at most (six hours, about 4 MB of third octaves): an event longer than
// that, or decided that much later than its start, has no spectrum.
constexpr size_t kMostSecondsKept = 6 * 3600;
// Records between updates of the earliest start of an undecided event.
constexpr uint32_t kRecordsPerUpdate = 100;

std::string clipName(const structNoiseEvent& event)
{
    structCalendarTime c;
    std::string name;
    fileTimeToCalendar(event.start, c);
    appendFormat(name, "E%04u_%04u%02u%02u_%02u%02u%02u.opus", event.number, c.year, c.month, c.day, c.hour,
                 c.minute, c.second);
    return name;
}

// A clip is written under this name and takes its own when its event's row is written: a run
// stopped on the way leaves no clip that its events file does not name.
std::string temporaryClipName(const std::string& name)
{
    return name + ".part";
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

SessionEvents::SessionEvents(const structEventSettings& settings, const structOutputNaming& naming,
                             const structSession& session, const AudioMap& audio, const structOctaveSettings& octave,
                             WorkerPool& workers)
    : settings_(settings), naming_(naming), octave_(octave), triggered_(session.triggerOn),
      audio_(audio), haveAudio_(!audio_.files().empty()),
      workers_(workers), clipDirectory_(eventClipDirectory(naming)), detector_(settings),
      spectra_(octave.bandSet != BandSet::None && haveAudio_)
{
    fileOpen_ = file_.open(naming_, settings_, octave_.bandSet).isOk();
    if (fileOpen_)
        removeEarlierClips();
}

// The events file was written afresh: the clips of an earlier run of the session go with it, and
// so does what a run stopped while encoding left.
void SessionEvents::removeEarlierClips()
{
    std::vector<structDirEntry> entries;
    if (!listDirectory(clipDirectory_.c_str(), "E*", entries))
        return;   // no folder yet
    for (const structDirEntry& entry : entries) {
        if (entry.isDirectory || !(endsWith(entry.name, ".opus") || endsWith(entry.name, temporaryClipName(".opus"))))
            continue;
        const std::string path = clipDirectory_ + entry.name;
        if (const Status removed = deleteFile(path.c_str()); !removed.isOk()) {
            consolePrint("ERR: Unable to remove earlier clip %s - %s\r\n", path.c_str(),
                         errorText(removed.errorNumber()).c_str());
            clipFailure_.update(Status::ioError("Unable to remove earlier clip " + path, removed.errorNumber()));
        }
    }
}

SessionEvents::~SessionEvents()
{
    std::unique_lock<std::mutex> lock(mutex_);
    skipClips_ = true;
    changed_.wait(lock, [this] { return done_ == queued_; });
}

void SessionEvents::addRecord(const structLevelFileHeader& header, const structLevelRecord& record)
{
    detector_.addRecord(header, record);
    takeDecided();
    if (spectra_ && ++recordsSinceUpdate_ >= kRecordsPerUpdate) {
        recordsSinceUpdate_ = 0;
        std::lock_guard<CheckedMutex> lock(secondsMutex_);
        undecidedFrom_ = detector_.undecidedFrom();
    }
}

void SessionEvents::addBandSeconds(std::vector<structBandSecond>&& seconds)
{
    std::lock_guard<CheckedMutex> lock(secondsMutex_);
    for (structBandSecond& second : seconds)
        seconds_.push_back(std::move(second));
    resolveSpectra(false);
    dropUnneededSeconds();
}

// The spectra of the waiting events whose blocks have all come (the blocks come in time order:
// once one ends at or after an event's end, the event has every block it will get), or, at the
// end, of all of them. Caller holds secondsMutex_.
void SessionEvents::resolveSpectra(bool final)
{
    OB_CHECK_HELD(secondsMutex_);
    const FileTime reached = seconds_.empty() ? 0 : seconds_.back().end;
    std::erase_if(waiting_, [&](structEntry* entry) {
        if (!final && reached < entry->event.end)
            return false;
        entry->spectrum = spanBandLevels(seconds_, entry->event.start, entry->event.end);
        return true;
    });
}

// Drops the blocks that end before every waiting event and every event still to be decided.
// Caller holds secondsMutex_.
void SessionEvents::dropUnneededSeconds()
{
    OB_CHECK_HELD(secondsMutex_);
    FileTime needed = undecidedFrom_;
    for (const structEntry* entry : waiting_)
        needed = std::min(needed, entry->event.start);
    while (!seconds_.empty() && (seconds_.front().end <= needed || seconds_.size() > kMostSecondsKept))
        seconds_.pop_front();
}

// Events just decided: kept for the files, and their clips handed to the pool.
void SessionEvents::takeDecided()
{
    std::vector<structNoiseEvent> decided = detector_.takeEvents();
    if (decided.empty())
        return;
    for (const structNoiseEvent& event : decided) {
        entries_.push_back(structEntry{event, {}, {}});
        if (!haveAudio_ || !fileOpen_)
            continue;   // no clip or spectrum without a file to name it
        if (spectra_) {
            std::lock_guard<CheckedMutex> lock(secondsMutex_);
            waiting_.push_back(&entries_.back());
            resolveSpectra(false);
        }
        if (!clipDirectoryMade_) {
            // In bin mode the events file made the session's folder. An existing folder will do;
            // one that cannot be made fails every clip, each said.
            static_cast<void>(createDirectory(clipDirectory_.c_str()));
            clipDirectoryMade_ = true;
        }
        structEntry* entry = &entries_.back();
        workers_.submit([this, entry] { runClipJob(*entry); });
        // Counted once handed over (a job that could not be made is none to wait for); the job
        // may have been counted done already.
        std::lock_guard<std::mutex> lock(mutex_);
        ++queued_;
    }
}

// A clip job on the pool: the clip, unless the session ends without its files; counted done
// whatever happens.
void SessionEvents::runClipJob(structEntry& entry)
{
    bool skip = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        skip = skipClips_;
    }
    if (!skip) {
        try {
            writeClip(entry);
        } catch (const std::exception& e) {
            consolePrint("ERR: Event %u - no clip - %s\r\n", entry.event.number, e.what());
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    changed_.notify_all();
}

// The event's clip, from the audio that covers it, encoded under its temporary name.
void SessionEvents::writeClip(structEntry& entry)
{
    const structNoiseEvent& event = entry.event;
    FileTime limitStart = 0;
    FileTime limitEnd = UINT64_MAX;
    // A triggered recording's clip stays inside the recording that holds the event's loudest moment.
    if (triggered_ && !audio_.recordingAt(event.lmaxTime - kTicksPerRecord, limitStart, limitEnd))
        return;

    const structClipSpan clip = eventClipSpan(event, limitStart, limitEnd);
    std::vector<int16_t> samples(clip.samples);
    // Read in three parts (before the event, the event, after it): a clip is written only when
    // the audio covers some of the event itself.
    const FileTime eventFrom = std::clamp(event.start, clip.from, timeAfterSamples(clip.from, clip.samples));
    const FileTime eventTo = std::clamp(event.end, eventFrom, timeAfterSamples(clip.from, clip.samples));
    const uint64_t before = samplesBetween(clip.from, eventFrom);
    const uint64_t during = std::min(samplesBetween(eventFrom, eventTo), clip.samples - before);
    audio_.read(clip.from, before, samples.data());
    const uint64_t covered = audio_.read(timeAfterSamples(clip.from, before), during, samples.data() + before);
    audio_.read(timeAfterSamples(clip.from, before + during), clip.samples - before - during,
                samples.data() + before + during);
    if (covered != 0) {
        const std::string name = clipName(event);
        std::string reason;
        if (encodeOpusClip(clipDirectory_ + temporaryClipName(name), samples.data(), samples.size(), kClipBitRate,
                           kClipComplexity, static_cast<int32_t>(event.number), reason)) {
            entry.clip = name;
        } else {
            consolePrint("ERR: Unable to write clip %s - %s\r\n", (clipDirectory_ + name).c_str(), reason.c_str());
            std::lock_guard<std::mutex> lock(mutex_);
            clipFailure_.update(Status::ioError("Unable to write clip " + clipDirectory_ + name, 0));
        }
    }
}

Status SessionEvents::finish(const std::string& sessionName, const structHeaderInfo* header,
                             TimeWeighting generalTimeWeighting)
{
    detector_.finish();
    takeDecided();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return done_ == queued_; });
    }
    {
        // The work queue has finished: every block has come.
        std::lock_guard<CheckedMutex> lock(secondsMutex_);
        resolveSpectra(true);
        seconds_.clear();
    }

    // Each clip takes its name just before its row is written, and goes again when the row
    // could not be written; without a file (or a header) no clip stays.
    const bool rows = fileOpen_ && header != nullptr;
    if (rows)
        static_cast<void>(file_.writeHeaders(*header, settings_, generalTimeWeighting));
    for (structEntry& entry : entries_) {
        if (!entry.clip.empty()) {
            const std::string path = clipDirectory_ + entry.clip;
            const std::string temporary = clipDirectory_ + temporaryClipName(entry.clip);
            const Status named = rows ? renameFile(temporary.c_str(), path.c_str()) : Status::ioError(path, 0);
            if (!named.isOk()) {
                static_cast<void>(deleteFile(temporary.c_str()));
                if (rows) {
                    consolePrint("ERR: Unable to write clip %s - %s\r\n", path.c_str(),
                                 errorText(named.errorNumber()).c_str());
                    clipFailure_.update(Status::ioError("Unable to write clip " + path, named.errorNumber()));
                }
                entry.clip.clear();
            }
        }
        if (!rows)
            continue;
        if (!file_.writeEvent(entry.event, entry.clip).isOk() && !entry.clip.empty())
            static_cast<void>(deleteFile((clipDirectory_ + entry.clip).c_str()));
        if (file_.spectraOpen() && !entry.spectrum.empty())
            static_cast<void>(file_.writeSpectrum(entry.event.number, entry.spectrum));
    }
    file_.close();
    consolePrint("MSG: Session %s - %u events above %s\r\n", sessionName.c_str(), detector_.eventCount(),
                 eventThresholdText(settings_).c_str());
    Status outcome = file_.failure();
    outcome.update(clipFailure_);
    return outcome;
}
