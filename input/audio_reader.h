// The audio reader: the session's audio files (RIFF wave, 48,000 samples per second, 16-bit,
// one channel) read as one stream of samples that runs on from one file to the next, with the
// overlap between files skipped and the trigger range of each file tested.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/level_file.h"
#include "input/session.h"
#include "input/timestamps.h"
#include "platform/calendar.h"
#include "platform/files.h"

constexpr uint32_t kAudioSampleRateHz = 48000;

class AudioReader {
public:
    // The session's directory and audio file list, from the first entry on. A relative directory
    // is fixed to the current directory now. preRecordSeconds is subtracted from every file's
    // start. rawDataDisabled is called when a file cannot be used (after "Raw Data Disabled -
    // Error Opening PCM Data file"), so that the session switches its band work off.
    AudioReader(const structSession& session, uint32_t preRecordSeconds, std::function<void()> rawDataDisabled);
    ~AudioReader() { close(); }
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    // Opens the next audio file when none is open (or the open one is used up). True when audio
    // can be read or nothing is left to open, false when a file cannot be used.
    bool openNextAudioFile();
    // Whether audio is there for the level record of the level file header: opens files as needed,
    // tests the trigger range for a triggered session, and fills blockTime with the record's time
    // (the tenth in the milliseconds field). True when audio is available; stretchEnded is set
    // when a triggered stretch of audio has just ended, else cleared.
    bool checkAudioBlock(const structLevelFileHeader& header, const structLevelRecord& record,
                         structCalendarTime& blockTime, bool& stretchEnded);
    // Reads count samples into buffer, running on into the following files when one ends (tested
    // against the record checked last). True when samples were read (a part of the buffer that no
    // file could fill is zeroed), false when nothing could be read.
    bool readAudioSamples(int16_t* buffer, uint64_t count, structCalendarTime& blockTime);
    void close();

    // An audio file is open now.
    bool audioFileOpen() const { return file_ != kInvalidHandle; }
    // Entries of the audio file list not yet opened.
    bool audioFilesLeft() const { return nextEntry_ < entries_.size(); }
    // Data bytes of the open file not yet read.
    uint64_t audioBytesRemaining() const { return remainingBytes_; }
    // The times of the audio files.
    const AudioTimes& times() const { return times_; }

private:
    struct structWaveFormat {
        uint16_t channels = 0;
        uint32_t sampleRateHz = 0;
        uint32_t avgBytesPerSecond = 0;
        uint16_t bitsPerSample = 0;
    };
    bool readWaveHeader(const std::string& entry, structWaveFormat& format);
    std::string pathOf(const std::string& entry) const;
    uint64_t readData(unsigned char* buffer, uint64_t bytes);

    std::string directory_;
    std::vector<std::string> entries_;
    size_t nextEntry_ = 0;
    FileHandle file_ = kInvalidHandle;
    uint64_t remainingBytes_ = 0;
    bool triggerOn_ = false;
    bool inside_ = false;   // the last availability check found audio inside the trigger range
    AudioTimes times_;
    std::function<void()> rawDataDisabled_;
    // The record checked last, for the run-on of a read into the next file.
    const structLevelFileHeader* lastHeader_ = nullptr;
    structLevelRecord lastRecord_;
};
