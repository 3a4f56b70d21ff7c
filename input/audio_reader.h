// The audio reader: follows the level records through the session's audio file list, in list
// order, as the audio map read it (each file is checked, announced and its trigger range tested
// when the records come to it), and tells for each record whether the map holds the sound of its
// own 100 ms whatever records or files are missing. The samples are read through the map.
#pragma once

#include <cstddef>

#include "input/audio_map.h"
#include "input/level_file.h"
#include "input/timestamps.h"
#include "platform/calendar.h"

class AudioReader {
public:
    // The session's audio map, whose list entries are taken up from the first on; triggerOn:
    // records have audio only inside the current file's trigger range. A file that cannot be used
    // ("Raw Data Disabled - Error Opening PCM Data file") costs only its own span: the map gives
    // its records no audio, and the next file is taken up.
    AudioReader(const AudioMap& map, bool triggerOn);
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    // Moves on to the level record of the level file header: takes up and announces the audio
    // files the records reach (saying when one cannot be used), tests the trigger range of a
    // triggered session, and tells whether a file holds the record's 100 ms. True when audio is
    // there for the record; stretchEnded is set when a triggered stretch of audio has just ended,
    // else cleared.
    bool advanceToRecord(const structLevelFileHeader& header, const structLevelRecord& record, bool& stretchEnded);
    // The current file is done with: the next record takes up the next one.
    void close() { current_ = false; }

    // A file is current now.
    bool audioFileOpen() const { return current_; }
    // The current file's end, as announced.
    FileTime currentAudioEnd() const { return times_.currentAudioEnd(); }

private:
    // Takes up the next list entry when none is current: announces it. True when it can be used
    // or nothing is left, false when a file cannot be used.
    bool takeUpNextFile();

    const AudioMap& map_;
    size_t nextEntry_ = 0;
    bool current_ = false;
    const bool triggerOn_;
    bool inside_ = false;   // the last record found audio inside the trigger range
    AudioTimes times_;
};
