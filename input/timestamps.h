// Time arithmetic that ties a session's level records to its audio files: audio start and end
// times from the file names, the trigger range test and the record clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/calendar.h"

struct structLevelFileHeader;

// The start time an audio file name (without its directory) gives, and whether the file begins
// a recording; false when the name holds no valid date and time.
bool readAudioName(const std::string& name, FileTime& start, bool& firstOfRecording);

// The time of a record of a level file (the file's date and hour with the record's minute,
// second and tenth); false when that is not a valid time.
bool recordFileTime(const structLevelFileHeader& header, uint16_t minute, uint16_t second, uint16_t tenth,
                    FileTime& time);

// The times of one session's audio files: where each starts (the audio map's rule), and for the
// current file whether a level record lies inside it.
class AudioTimes {
public:
    // Seconds subtracted from every audio file start (the pre-record of a triggered recording).
    explicit AudioTimes(uint32_t preRecordSeconds = 0) : preRecordSeconds_(preRecordSeconds) {}

    // Start of the audio file of list entry ("data.000/20260305_143000.wav"), whose length is
    // lengthSeconds, minus the pre-record length. The file name (after the entry's last '/') is a
    // date number yyyymmdd, one separator, a time number hhmmss, then ".wav" for the first file of
    // a recording or further characters for a continuation file, which starts where the files of
    // its recording so far end. False, with nothing changed, when the name holds no valid date and
    // time ('-' after a number, or not a calendar time).
    bool audioFileStartTime(const std::string& entry, uint64_t lengthSeconds, FileTime& start);
    // Makes the file of list entry, from start to end, the current audio file and prints
    // "<name> - <start> -> <end>\r\n".
    void announceAudioFile(const std::string& entry, FileTime start, FileTime end);
    // Whether the level record at minute, second, tenth of the header's hour lies inside the
    // current audio file: entered strictly after the start, left strictly after the end.
    bool isRecordInAudioRange(const structLevelFileHeader& header, uint16_t minute, uint16_t second,
                              uint16_t tenth);

    // The current audio file's end (after announceAudioFile).
    FileTime currentAudioEnd() const { return audioEnd_; }

private:
    uint32_t preRecordSeconds_ = 0;
    uint64_t continuationSeconds_ = 0;   // length of the audio files of the current recording so far
    FileTime audioStart_ = 0;
    FileTime audioEnd_ = 0;
    bool inRange_ = false;
};

// Follows a session's level records: a record that does not carry the time the clock expects
// sets the gap flag (once until taken) and the clock follows the record.
class RecordClock {
public:
    void checkRecordContinuity(uint16_t minute, uint16_t second, uint16_t tenth);
    // The gap flag, which is then cleared.
    bool takeRecordGap();

private:
    uint16_t minute_ = 0;
    uint16_t second_ = 0;
    uint16_t tenth_ = 0;
    bool armed_ = true;    // the first record sets the clock
    bool gap_ = false;
};
