#include "input/audio_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"

namespace {

uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// True when all count bytes were read.
bool readExactly(FileHandle file, void* buffer, size_t count)
{
    size_t got = 0;
    return readFile(file, buffer, count, got).isOk() && got == count;
}

} // namespace

// Reads the wave header of the open file; leaves the position at the first sample and sets
// the remaining data bytes. The samples always run to the end of the file.
bool AudioReader::readWaveHeader(const std::string& entry, structWaveFormat& format)
{
    unsigned char riff[12];
    if (!readExactly(file_, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0)
        return false;
    unsigned char chunk[8];
    int64_t headerBytes = 12;
    size_t got = 0;
    static_cast<void>(readFile(file_, chunk, sizeof chunk, got));   // fewer bytes: no LIST chunk
    if (got == 8 && std::memcmp(chunk, "LIST", 4) == 0) {
        // The logger's LIST chunk always holds 20 bytes, whatever its size field says.
        unsigned char list[20];
        if (!readExactly(file_, list, sizeof list))
            return false;
        headerBytes = 40;
    } else if (got > 0 && !seekFileRelative(file_, -static_cast<int64_t>(got)).isOk()) {
        return false;
    }
    unsigned char fmt[24];
    if (!readExactly(file_, fmt, sizeof fmt) || std::memcmp(fmt, "fmt ", 4) != 0)
        return false;
    unsigned char data[8];
    if (!readExactly(file_, data, sizeof data))
        return false;
    format.channels = le16(fmt + 10);
    format.sampleRateHz = le32(fmt + 12);
    format.avgBytesPerSecond = le32(fmt + 16);
    format.bitsPerSample = le16(fmt + 22);

    uint64_t fileBytes = 0;
    static_cast<void>(fileSize(file_, fileBytes));   // unknown: no samples
    const auto size = static_cast<int64_t>(fileBytes);
    const int64_t expected = std::max<int64_t>(size - 32 - headerBytes, 0);
    remainingBytes_ = le32(data + 4);
    if (remainingBytes_ != static_cast<uint64_t>(expected)) {
        consolePrint("\rERR: File size mismatch on %s\r\n", entry.c_str());
        remainingBytes_ = static_cast<uint64_t>(expected);
    }
    return true;
}

std::string AudioReader::pathOf(const std::string& entry) const
{
    if (directory_.empty())
        return entry;
    return directory_.back() == '/' ? directory_ + entry : directory_ + "/" + entry;
}

// Reads up to bytes from the open file into buffer, never past its data; returns the bytes read.
uint64_t AudioReader::readData(unsigned char* buffer, uint64_t bytes)
{
    if (file_ == kInvalidHandle)
        return 0;
    const uint64_t wanted = std::min(bytes, remainingBytes_);
    if (wanted == 0)
        return 0;
    size_t got = 0;
    const Status read = readFile(file_, buffer, static_cast<size_t>(wanted), got);
    remainingBytes_ -= got;
    if (got == 0 || !read.isOk())
        remainingBytes_ = 0;   // the file ended early (or failed): move on to the next one
    return got;
}

AudioReader::AudioReader(const structSession& session, uint32_t preRecordSeconds,
                         std::function<void()> rawDataDisabled)
    : directory_(session.directory), entries_(session.audioFiles), triggerOn_(session.triggerOn),
      times_(preRecordSeconds), rawDataDisabled_(std::move(rawDataDisabled))
{
    // Entries are opened relative to the session directory; a relative directory is fixed to
    // the current directory now, so a later change of directory cannot misdirect the reader.
    if (!directory_.empty() && directory_[0] != '/') {
        std::string current;
        if (getCurrentDirectory(current).isOk())
            directory_ = (current.empty() || current.back() != '/' ? current + "/" : current) + directory_;
    }
}

bool AudioReader::openNextAudioFile()
{
    if (file_ != kInvalidHandle && remainingBytes_ == 0)
        close();
    if (file_ != kInvalidHandle)
        return true;
    if (nextEntry_ >= entries_.size())
        return true;
    const std::string& entry = entries_[nextEntry_++];
    // An unreadable last entry does not switch the audio off (nothing follows it), but it is said.
    const bool last = nextEntry_ == entries_.size();
    auto unreadable = [&]() {
        close();
        if (last)
            consolePrint("ERR: Unreadable PCM Data file %s - skipped\r\n", entry.c_str());
        return last;
    };

    if (!openFile(pathOf(entry).c_str(), FileAccess::Read, file_).isOk())
        return unreadable();
    structWaveFormat format;
    if (!readWaveHeader(entry, format))
        return unreadable();
    // Only what the level meter is built for: 48 kHz, one channel of 16-bit samples.
    if (format.sampleRateHz != kAudioSampleRateHz || format.avgBytesPerSecond == 0 || format.channels != 1 ||
        format.bitsPerSample != 16) {
        close();
        return false;
    }
    const uint64_t lengthSeconds = remainingBytes_ / format.avgBytesPerSecond;
    uint64_t skipSeconds = 0;
    if (!times_.announceAudioFile(entry, lengthSeconds, skipSeconds))
        return unreadable();
    if (skipSeconds == 0)
        return true;
    // The overlap with the previous file is dropped, and counts against this file's data.
    const uint64_t skipBytes = skipSeconds > remainingBytes_ / format.avgBytesPerSecond
                                   ? remainingBytes_
                                   : skipSeconds * format.avgBytesPerSecond;
    if (skipBytes == 0 || skipBytes > static_cast<uint64_t>(INT64_MAX) ||
        !seekFileRelative(file_, static_cast<int64_t>(skipBytes)).isOk())
        return false;
    remainingBytes_ -= skipBytes;
    return true;
}

bool AudioReader::checkAudioBlock(const structLevelFileHeader& header, const structLevelRecord& record,
                                  structCalendarTime& blockTime, bool& stretchEnded)
{
    stretchEnded = false;
    lastHeader_ = &header;
    lastRecord_ = record;
    const bool audioOk = openNextAudioFile();
    if (!audioOk) {
        consolePrint("Raw Data Disabled - Error Opening PCM Data file\r\n");
        if (rawDataDisabled_)
            rawDataDisabled_();
    }
    const bool inRange =
        !triggerOn_ || times_.isRecordInAudioRange(header, record.minute, record.second, record.tenth);
    blockTime.year = header.year;
    blockTime.month = header.month;
    blockTime.dayOfWeek = 0;
    blockTime.day = header.day;
    blockTime.hour = header.hour;
    blockTime.minute = record.minute;
    blockTime.second = record.second;
    blockTime.milliseconds = record.tenth;
    if (audioOk && inRange) {
        inside_ = true;
        return true;
    }
    if (inside_) {
        inside_ = false;
        stretchEnded = true;
    }
    return false;
}

bool AudioReader::readAudioSamples(int16_t* buffer, uint64_t count, structCalendarTime& blockTime)
{
    if (file_ == kInvalidHandle)
        return false;
    auto* bytes = reinterpret_cast<unsigned char*>(buffer);
    const uint64_t wanted = count * 2;
    uint64_t done = readData(bytes, wanted);
    // The file has ended: run on into the following files until the buffer is full. A file
    // that yields nothing (all of it overlap, or cut short) is passed over on the next turn.
    while (done < wanted) {
        bool stretchEnded = false;
        if (lastHeader_ == nullptr || !checkAudioBlock(*lastHeader_, lastRecord_, blockTime, stretchEnded) ||
            file_ == kInvalidHandle)
            break;
        done += readData(bytes + done, wanted - done);
    }
    if (done < wanted)
        std::memset(bytes + done, 0, static_cast<size_t>(wanted - done));
    return done > 0;
}

void AudioReader::close()
{
    static_cast<void>(closeFile(file_));   // read only: nothing to lose
    remainingBytes_ = 0;
}
