// The audio's time, in one place: the logger's 48 kHz samples, the level records' 100 ms, sample
// counts and file times converted into each other, a clock hour as one number and the path of a
// session's entry.
#pragma once

#include <cstdint>
#include <string>

#include "platform/calendar.h"

// The logger records one channel of 16-bit samples at 48 kHz; the level meter is built for it.
constexpr uint64_t kAudioSampleRateHz = 48000;
// A level record stands for the 100 ms that end at its time stamp.
constexpr uint64_t kRecordsPerSecond = 10;
constexpr uint64_t kSamplesPerRecord = kAudioSampleRateHz / kRecordsPerSecond;
constexpr FileTime kTicksPerRecord = kTicksPerSecond / kRecordsPerSecond;

// Samples between two times (to later than from), rounded down: 4,800 for one record's 100 ms.
uint64_t samplesBetween(FileTime from, FileTime to);
// The time count samples after t, rounded up to a whole tick.
FileTime timeAfterSamples(FileTime t, uint64_t count);

// A clock hour as one number, yyyymmddhh.
uint64_t clockHourKey(uint64_t year, uint64_t month, uint64_t day, uint64_t hour);

// An entry of a directory ("data.000/20260305_143000.wav" in a session's directory); the entry
// alone when the directory is empty.
std::string joinPath(const std::string& directory, const std::string& entry);
