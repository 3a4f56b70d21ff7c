// The audio reader: the session's audio files (RIFF wave, 48,000 samples per second, 16-bit,
// one channel) read as one stream of samples that runs on from one file to the next, with the
// overlap between files skipped and the trigger range of each file tested.
#pragma once

#include <cstdint>

#include "input/session.h"
#include "platform/calendar.h"

constexpr uint32_t kAudioSampleRateHz = 48000;

// At every session start: keeps the session's directory and audio file list, starts at the
// first entry, closes any open file and forgets all reader and audio time state.
void resetAudioReader(const structSession& session);
// Opens the next audio file when none is open (or the open one is used up). Returns 1 when
// audio can be read or nothing is left to open, 0 when a file cannot be used.
int openNextAudioFile();
// Whether audio is there for the level record taken last: opens files as needed (on failure
// prints "Raw Data Disabled - Error Opening PCM Data file\r\n" and calls the raw data disabled
// handler), tests the trigger range for a triggered session, and fills blockTime with the
// record's time (the tenth in the milliseconds field). Returns 1 when audio is available;
// stretchEnded is set when a triggered stretch of audio has just ended, else cleared.
int checkAudioBlock(structCalendarTime& blockTime, bool& stretchEnded);
// Reads count samples into buffer, running on into the following files when one ends.
// Returns 1 when samples were read (a part of the buffer that no file could fill is zeroed),
// 0 when nothing could be read.
int readAudioSamples(int16_t* buffer, uint64_t count, structCalendarTime& blockTime);
void closeAudioFile();
// Called when the audio cannot be opened, so that the band and extra filter outputs are
// switched off for the rest of the run.
void setRawDataDisabledHandler(void (*handler)());

// An audio file is open now.
bool audioFileOpen();
// Entries of the audio file list not yet opened.
bool audioFilesLeft();
// Data bytes of the open file not yet read.
uint64_t audioBytesRemaining();
