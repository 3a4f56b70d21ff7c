// Time arithmetic that ties a session's level records to its audio files: audio start and end
// times from the file names, the overlap to skip, the trigger range test and the record clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/calendar.h"

// Seconds subtracted from every audio file start (the pre-record of a triggered recording);
// also clears the in-range flag.
void setPreRecordLength(uint32_t seconds);
// At every session start: re-arms the record clock, clears the gap flag and everything that
// belongs to the audio files (see resetAudioTimes). The pre-record length is left as set.
void resetTimestamps();
// Forgets the previous audio end, the continuation offset, the audio start and end and the
// in-range flag, so nothing of an earlier session's audio reaches this one.
void resetAudioTimes();

// Start of the audio file of list entry ("data.000/20260305_143000.wav"), whose length is
// lengthSeconds, minus the pre-record length. The file name (after the entry's last '/') is a
// date number yyyymmdd, one separator, a time number hhmmss, then ".wav" for the first file of a
// recording or further characters for a continuation file, which starts where the files of its
// recording so far end. Returns 1, or 0 with nothing changed when the name holds no valid
// date and time ('-' after a number, or not a calendar time).
int audioFileStartTime(const std::string& entry, uint64_t lengthSeconds, FileTime& start);
// The start time an audio file name (without its directory) gives, and whether the file begins
// a recording; false when the name holds no valid date and time.
bool readAudioName(const std::string& name, FileTime& start, bool& firstOfRecording);
// Makes the file the current audio file: prints "<name> - <start> -> <end>\r\n" and gives the
// whole seconds at its start that overlap the previous file (to be skipped). Returns 1, or 0
// (nothing printed, nothing changed) when the name is unreadable as for audioFileStartTime.
int announceAudioFile(const std::string& entry, uint64_t lengthSeconds, uint64_t& skipSeconds);
// The time of a record of the current level file (its date and hour with the record's minute,
// second and tenth); false when that is not a valid time.
bool recordFileTime(uint16_t minute, uint16_t second, uint16_t tenth, FileTime& time);
// Whether the level record at minute, second, tenth of the current level file's hour lies
// inside the current audio file: entered strictly after the start, left strictly after the end.
int isRecordInAudioRange(uint16_t minute, uint16_t second, uint16_t tenth);
// Follows the level records: a record that does not carry the time the clock expects sets the
// gap flag (once until taken) and the clock follows the record.
void checkRecordContinuity(uint16_t minute, uint16_t second, uint16_t tenth);
// The gap flag, which is then cleared.
bool takeRecordGap();

// The current audio file's start and end (after announceAudioFile).
FileTime currentAudioStart();
FileTime currentAudioEnd();
