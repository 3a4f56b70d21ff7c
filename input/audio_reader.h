// The audio reader: the session's audio files taken in list order as the level records reach
// them (each is checked, announced and its trigger range tested when the records come to it),
// and their samples read by time through the session's audio map, so every record gets the
// sound of its own 100 ms whatever records or files are missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/audio_map.h"
#include "input/level_file.h"
#include "input/session.h"
#include "input/timestamps.h"
#include "platform/calendar.h"
#include "platform/files.h"

class AudioReader {
public:
    // The session's directory and audio file list, from the first entry on. A relative directory
    // is fixed to the current directory now. preRecordSeconds is subtracted from every file's
    // start. A file that cannot be used ("Raw Data Disabled - Error Opening PCM Data file") costs
    // only its own span: the map gives its records no audio, and the next file is taken up.
    AudioReader(const structSession& session, uint32_t preRecordSeconds);
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    // Takes up the next audio file when none is current (or the records have passed the current
    // one's end): checks it and announces it. True when it can be used or nothing is left, false
    // when a file cannot be used.
    bool openNextAudioFile();
    // Whether audio is there for the level record of the level file header: takes up files as
    // the records reach them, tests the trigger range for a triggered session and whether a file
    // holds the record's 100 ms, and fills blockTime with the record's time. True when audio is
    // available; stretchEnded is set when a triggered
    // stretch of audio has just ended, else cleared.
    bool checkAudioBlock(const structLevelFileHeader& header, const structLevelRecord& record,
                         structClockTime& blockTime, bool& stretchEnded);
    // Reads count samples from the time from on into buffer (zeros where no file holds audio).
    // Returns the samples files gave. Safe from any thread.
    uint64_t readAudioAt(FileTime from, uint64_t count, int16_t* buffer) const { return map_.read(from, count, buffer); }
    // Samples of unbroken audio that end at t, at most most of them.
    uint64_t audioBefore(FileTime t, uint64_t most) const { return map_.contiguousBefore(t, most); }
    // The current file is done with: the next check takes up the next one.
    void close() { current_ = false; }

    // A file is current now.
    bool audioFileOpen() const { return current_; }
    // The times of the audio files.
    const AudioTimes& times() const { return times_; }

private:
    std::string directory_;
    std::vector<std::string> entries_;
    size_t nextEntry_ = 0;
    bool current_ = false;
    bool triggerOn_ = false;
    bool inside_ = false;   // the last availability check found audio inside the trigger range
    AudioTimes times_;
    AudioMap map_;
};
