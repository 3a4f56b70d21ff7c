#include "app/session_events.h"

#include <algorithm>

#include "app/run_options.h"

#include "platform/console.h"
#include "platform/files.h"
#include "processing/event_audio.h"
#include "processing/work_item.h"
#include "results/text_format.h"

namespace {

constexpr FileTime kTicksPerRecord = kTicksPerSecond / 10;

std::string clipName(const structNoiseEvent& event)
{
    structCalendarTime c;
    std::string name;
    fileTimeToCalendar(event.start, c);
    appendFormat(name, "E%04u_%04u%02u%02u_%02u%02u%02u.opus", event.number, c.year, c.month, c.day, c.hour,
                 c.minute, c.second);
    return name;
}

} // namespace

SessionEvents::SessionEvents(const structEventSettings& settings, const structOutputNaming& naming,
                             const structSession& session, const structOctaveSettings& octave,
                             const structWorkerSettings& worker, unsigned workerLimit)
    : settings_(settings), naming_(naming), octave_(octave), worker_(worker), triggered_(session.triggerOn),
      audio_(session, session.preRecordSeconds), haveAudio_(!audio_.files().empty()), workerLimit_(std::max(1U, workerLimit)), clipDirectory_(eventClipDirectory(naming)), detector_(settings)
{
    fileOpen_ = file_.open(naming_, settings_, octave_.bandSet);
}

SessionEvents::~SessionEvents()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void SessionEvents::addRecord(const structLevelFileHeader& header, const structLevelRecord& record)
{
    detector_.addRecord(header, record);
    takeDecided();
}

// Events just decided: kept for the files, and their sound handed to the workers.
void SessionEvents::takeDecided()
{
    std::vector<structNoiseEvent> decided = detector_.takeEvents();
    if (decided.empty())
        return;
    for (const structNoiseEvent& event : decided) {
        entries_.push_back(structEntry{event, {}, {}});
        if (!haveAudio_)
            continue;
        if (!clipDirectoryMade_) {
            resultNamePrefix(naming_);   // in bin mode the session's folder comes first
            // An existing folder will do; one that cannot be made fails every clip, each said.
            static_cast<void>(createDirectory(clipDirectory_.c_str()));
            clipDirectoryMade_ = true;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(&entries_.back());
            ++queued_;
        }
        changed_.notify_one();
        if (workers_.size() < workerLimit_)
            workers_.emplace_back([this] { work(); });
    }
}

void SessionEvents::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;
        structEntry* entry = jobs_.front();
        jobs_.pop_front();
        lock.unlock();
        try {
            measure(*entry);
        } catch (const std::exception& e) {
            consolePrint("ERR: Event %u - no clip or spectrum - %s\r\n", entry->event.number, e.what());
        }
        lock.lock();
        ++done_;
        changed_.notify_all();
    }
}

// The event's clip and spectrum, from the audio that covers it.
void SessionEvents::measure(structEntry& entry)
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
        if (encodeOpusClip(clipDirectory_ + name, samples.data(), samples.size(), kClipBitRate, kClipComplexity,
                           reason))
            entry.clip = name;
        else
            consolePrint("ERR: Unable to write clip %s - %s\r\n", (clipDirectory_ + name).c_str(), reason.c_str());
    }

    if (octave_.bandSet == BandSet::None)
        return;
    // The spectrum only where the audio covers all of the event's whole seconds.
    const structClipSpan seconds = eventSpectrumSpan(event);
    if (seconds.from < limitStart || timeAfterSamples(seconds.from, seconds.samples) > limitEnd)
        return;
    const uint64_t warm = std::min<uint64_t>(kWarmUpSamples, samplesBetween(limitStart, seconds.from));
    const uint64_t after = kStepLookaheadSamples;
    samples.assign(warm + seconds.samples + after, 0);
    const FileTime from = seconds.from - (timeAfterSamples(0, warm));
    audio_.read(from, warm, samples.data());
    if (audio_.read(seconds.from, seconds.samples, samples.data() + warm) != seconds.samples)
        return;
    audio_.read(timeAfterSamples(seconds.from, seconds.samples), after, samples.data() + warm + seconds.samples);
    entry.spectrum = eventSpectrum(octave_, worker_, samples.data(), warm, samples.data() + warm, seconds.samples,
                                   samples.data() + warm + seconds.samples, after);
}

void SessionEvents::finish(const std::string& sessionName, const structHeaderInfo* header,
                           TimeWeighting generalTimeWeighting)
{
    detector_.finish();
    takeDecided();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return done_ == queued_; });
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_)
        t.join();
    workers_.clear();

    if (fileOpen_ && header != nullptr) {
        file_.writeHeaders(*header, settings_, generalTimeWeighting);
        for (const structEntry& entry : entries_) {
            file_.writeEvent(entry.event, entry.clip);
            if (file_.spectraOpen() && !entry.spectrum.empty())
                file_.writeSpectrum(entry.event.number, entry.spectrum);
        }
    }
    file_.close();
    consolePrint("MSG: Session %s - %u events above %s\r\n", sessionName.c_str(), detector_.eventCount(),
                 eventThresholdText(settings_).c_str());
}
