// The session's audio files placed on the time line: where each file's samples begin (the time
// its name gives, less the pre-record; a continuation file where its recording's files so far
// end), how many it holds and where they lie in the file. Audio is then read by time, so a
// record is paired with the sound of its own 100 ms whatever records or files are missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/audio_time.h"
#include "input/session.h"
#include "platform/calendar.h"
#include "platform/files.h"

// What the wave header of an audio file says, read as the logger writes it: its LIST chunk
// always holds 20 bytes, whatever its size field says, and the samples run from the end of the
// header to the end of the file.
struct structWaveLayout {
    uint16_t channels = 0;
    uint32_t sampleRateHz = 0;
    uint32_t avgBytesPerSecond = 0;
    uint16_t bitsPerSample = 0;
    uint64_t dataOffset = 0;       // byte offset of the first sample
    uint64_t dataBytes = 0;        // bytes from there to the end of the file
    bool sizeMismatch = false;     // the data chunk's size field says otherwise
    // 48 kHz, one channel of 16-bit samples: what the level meter is built for.
    bool usable() const;
};

// Reads the wave header of an open file from its start; leaves the position at the first sample.
// False when it is no wave file of the logger's layout.
bool readWaveLayout(FileHandle file, structWaveLayout& layout);

// An entry of the session's audio file list, in list order, as its wave header and name give it.
struct structAudioListEntry {
    std::string entry;             // as in the session's list
    bool readable = false;         // opened, and its header is a wave header of the logger's layout
    bool sizeMismatch = false;     // the data chunk's size field does not say the file's size
    bool usable = false;           // 48 kHz, one channel of 16-bit samples
    bool timed = false;            // usable, and its name gives its start
    FileTime start = 0;            // its named start less the pre-record (continuation: where its
                                   // recording's files so far end), before any overlap is taken off
    uint64_t lengthSeconds = 0;    // whole seconds of audio it holds
};

// One audio file's share of the time line.
struct structAudioFileSpan {
    std::string entry;             // as in the session's list ("data.000/20260305_143000.wav")
    FileTime start = 0;            // time of its first sample used
    uint64_t firstSample = 0;      // that sample's index in the file (past an overlap with earlier files)
    uint64_t samples = 0;          // samples used from there on
    uint64_t dataOffset = 0;       // byte offset of the file's sample 0
    uint32_t recording = 0;        // a first file and its continuations share one number
    FileTime end() const;
};

class AudioMap {
public:
    AudioMap() = default;
    // Reads the wave header of every audio file of the session once (never a sample); the
    // session's pre-record is taken off every file's start. A relative session directory is fixed
    // to the current directory now, so that a later change of directory cannot misdirect the
    // reads. A file that cannot be opened, is no usable wave file or has no valid time in its
    // name holds no place; where files overlap, the one that starts first keeps the overlap,
    // wherever the list puts it. Prints nothing.
    explicit AudioMap(const structSession& session);

    // Fills count samples from the time from on (true time) into out; samples that no file
    // holds, or that cannot be read, are zero. Returns how many samples files held and gave.
    // Safe from any thread: every call opens what it reads.
    uint64_t read(FileTime from, uint64_t count, int16_t* out) const;
    // Whether files hold every sample from from to to, without a break.
    bool covers(FileTime from, FileTime to) const;
    // Samples of unbroken audio that end at t, at most most of them.
    uint64_t contiguousBefore(FileTime t, uint64_t most) const;
    // The recording that holds the time t (the sample starting at t): its first and end times.
    // False when no file holds t.
    bool recordingAt(FileTime t, FileTime& start, FileTime& end) const;
    // The files that hold a place, in time order.
    const std::vector<structAudioFileSpan>& files() const { return files_; }
    // Every entry of the session's list, in list order.
    const std::vector<structAudioListEntry>& entries() const { return entries_; }

private:
    // The first file whose audio ends after t.
    std::vector<structAudioFileSpan>::const_iterator firstEndingAfter(FileTime t) const;

    std::string directory_;
    std::vector<structAudioFileSpan> files_;
    std::vector<structAudioListEntry> entries_;
};
