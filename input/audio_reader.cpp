#include "input/audio_reader.h"

#include <string>

#include "platform/console.h"
#include "platform/files.h"

namespace {

// The session with its directory fixed to the current directory when relative, so that a later
// change of directory cannot misdirect the reads.
structSession withFixedDirectory(structSession session)
{
    std::string& directory = session.directory;
    if (!directory.empty() && directory[0] != '/') {
        std::string current;
        if (getCurrentDirectory(current).isOk())
            directory = (current.empty() || current.back() != '/' ? current + "/" : current) + directory;
    }
    return session;
}

} // namespace

AudioReader::AudioReader(const structSession& session, uint32_t preRecordSeconds)
    : entries_(session.audioFiles), triggerOn_(session.triggerOn), times_(preRecordSeconds)
{
    const structSession fixed = withFixedDirectory(session);
    directory_ = fixed.directory;
    map_ = AudioMap(fixed, preRecordSeconds);
}

bool AudioReader::openNextAudioFile()
{
    if (current_)
        return true;
    if (nextEntry_ >= entries_.size())
        return true;
    const std::string& entry = entries_[nextEntry_++];
    // An unreadable last entry does not switch the audio off (nothing follows it), but it is said.
    const bool last = nextEntry_ == entries_.size();
    auto unreadable = [&]() {
        if (last)
            consolePrint("ERR: Unreadable PCM Data file %s - skipped\r\n", entry.c_str());
        return last;
    };

    FileHandle file = kInvalidHandle;
    if (!openFile(joinPath(directory_, entry).c_str(), FileAccess::Read, file).isOk())
        return unreadable();
    structWaveLayout layout;
    const bool read = readWaveLayout(file, layout);
    static_cast<void>(closeFile(file));   // read only: nothing to lose
    if (!read)
        return unreadable();
    if (layout.sizeMismatch)
        consolePrint("\rERR: File size mismatch on %s\r\n", entry.c_str());
    // Only what the level meter is built for: 48 kHz, one channel of 16-bit samples.
    if (!layout.usable())
        return false;
    uint64_t skipSeconds = 0;   // the overlap with the file before stays that file's (the map's rule)
    if (!times_.announceAudioFile(entry, layout.dataBytes / layout.avgBytesPerSecond, skipSeconds))
        return unreadable();
    current_ = true;
    return true;
}

bool AudioReader::checkAudioBlock(const structLevelFileHeader& header, const structLevelRecord& record,
                                  structClockTime& blockTime, bool& stretchEnded)
{
    stretchEnded = false;
    FileTime time = 0;
    const bool timed = recordFileTime(header, record.minute, record.second, record.tenth, time);
    // A file whose audio the records have passed is done with: the next one is taken up. A
    // triggered file's end ends its stretch first (the session run then moves on).
    if (!triggerOn_ && current_ && timed && time > times_.currentAudioEnd() && nextEntry_ < entries_.size())
        current_ = false;
    // A file that cannot be used holds no place in the map: its records find no audio, as in a
    // gap, and the next check takes up the file after it.
    const bool audioOk = openNextAudioFile();
    if (!audioOk)
        consolePrint("Raw Data Disabled - Error Opening PCM Data file\r\n");
    const bool inRange =
        !triggerOn_ || times_.isRecordInAudioRange(header, record.minute, record.second, record.tenth);
    // The record's 100 ms end at its time stamp: a file must hold all of them.
    const bool held = timed && time >= kTicksPerRecord && map_.covers(time - kTicksPerRecord, time);
    blockTime = header.time;
    blockTime.minute = record.minute;
    blockTime.second = record.second;
    blockTime.tenth = record.tenth;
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
