#include "input/audio_reader.h"

#include "input/audio_time.h"
#include "platform/console.h"

AudioReader::AudioReader(const AudioMap& map, bool triggerOn) : map_(map), triggerOn_(triggerOn) {}

bool AudioReader::takeUpNextFile()
{
    const std::vector<structAudioListEntry>& entries = map_.entries();
    if (current_ || nextEntry_ >= entries.size())
        return true;
    const structAudioListEntry& listed = entries[nextEntry_++];
    // An unreadable last entry does not switch the audio off (nothing follows it), but it is said.
    const bool last = nextEntry_ == entries.size();
    auto unreadable = [&]() {
        if (last)
            consolePrint("ERR: Unreadable PCM Data file %s - skipped\r\n", listed.entry.c_str());
        return last;
    };

    if (!listed.readable)
        return unreadable();
    if (listed.sizeMismatch)
        consolePrint("\rERR: File size mismatch on %s\r\n", listed.entry.c_str());
    // Only what the level meter is built for: 48 kHz, one channel of 16-bit samples.
    if (!listed.usable)
        return false;
    if (!listed.timed)
        return unreadable();
    times_.announceAudioFile(listed.entry, listed.start, listed.start + listed.lengthSeconds * kTicksPerSecond);
    current_ = true;
    return true;
}

bool AudioReader::advanceToRecord(const structLevelFileHeader& header, const structLevelRecord& record,
                                  bool& stretchEnded)
{
    stretchEnded = false;
    FileTime time = 0;
    const bool timed = recordFileTime(header, record.minute, record.second, record.tenth, time);
    // A file whose audio the records have passed is done with: the next one is taken up. A
    // triggered file's end ends its stretch first (the session run then moves on).
    if (!triggerOn_ && current_ && timed && time > times_.currentAudioEnd() && nextEntry_ < map_.entries().size())
        current_ = false;
    // A file that cannot be used holds no place in the map: its records find no audio, as in a
    // gap, and the next record takes up the file after it.
    const bool audioOk = takeUpNextFile();
    if (!audioOk)
        consolePrint("Raw Data Disabled - Error Opening PCM Data file\r\n");
    const bool inRange =
        !triggerOn_ || times_.isRecordInAudioRange(header, record.minute, record.second, record.tenth);
    // The record's 100 ms end at its time stamp: a file must hold all of them.
    const bool held = timed && time >= kTicksPerRecord && map_.covers(time - kTicksPerRecord, time);
    if (audioOk && inRange && held) {
        inside_ = true;
        return true;
    }
    if (inside_) {
        inside_ = false;
        // Untriggered audio hands its items over at interval ends only, whatever breaks it.
        stretchEnded = triggerOn_;
    }
    return false;
}
