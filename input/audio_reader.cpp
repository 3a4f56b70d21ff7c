#include "input/audio_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "input/level_file.h"
#include "input/timestamps.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

std::string gDirectory;
std::vector<std::string> gEntries;
size_t gNextEntry = 0;
FileHandle gFile = kInvalidHandle;
uint64_t gRemainingBytes = 0;
bool gTriggerOn = false;
bool gInside = false;   // the last availability check found audio inside the trigger range
void (*gRawDataDisabled)() = nullptr;

uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

struct structWaveFormat {
    uint16_t channels = 0;
    uint32_t sampleRateHz = 0;
    uint32_t avgBytesPerSecond = 0;
    uint16_t bitsPerSample = 0;
};

// Reads the wave header of the open file; leaves the position at the first sample and sets
// the remaining data bytes. The samples always run to the end of the file.
bool readWaveHeader(const std::string& entry, structWaveFormat& format)
{
    unsigned char riff[12];
    if (readFile(gFile, riff, sizeof riff) != 12 || std::memcmp(riff, "RIFF", 4) != 0)
        return false;
    unsigned char chunk[8];
    int64_t headerBytes = 12;
    const int64_t got = readFile(gFile, chunk, sizeof chunk);
    if (got == 8 && std::memcmp(chunk, "LIST", 4) == 0) {
        // The logger's LIST chunk always holds 20 bytes, whatever its size field says.
        unsigned char list[20];
        if (readFile(gFile, list, sizeof list) != 20)
            return false;
        headerBytes = 40;
    } else if (got > 0 && seekFileRelative(gFile, -got) < 0) {
        return false;
    }
    unsigned char fmt[24];
    if (readFile(gFile, fmt, sizeof fmt) != 24 || std::memcmp(fmt, "fmt ", 4) != 0)
        return false;
    unsigned char data[8];
    if (readFile(gFile, data, sizeof data) != 8)
        return false;
    format.channels = le16(fmt + 10);
    format.sampleRateHz = le32(fmt + 12);
    format.avgBytesPerSecond = le32(fmt + 16);
    format.bitsPerSample = le16(fmt + 22);

    const int64_t size = fileSize(gFile);
    const int64_t expected = std::max<int64_t>(size - 32 - headerBytes, 0);
    gRemainingBytes = le32(data + 4);
    if (gRemainingBytes != static_cast<uint64_t>(expected)) {
        consolePrint("\rERR: File size mismatch on %s\r\n", entry.c_str());
        gRemainingBytes = static_cast<uint64_t>(expected);
    }
    return true;
}

std::string pathOf(const std::string& entry)
{
    if (gDirectory.empty())
        return entry;
    return gDirectory.back() == '/' ? gDirectory + entry : gDirectory + "/" + entry;
}

// Reads up to bytes from the open file into buffer, never past its data; returns the bytes read.
uint64_t readData(unsigned char* buffer, uint64_t bytes)
{
    if (gFile == kInvalidHandle)
        return 0;
    const uint64_t wanted = std::min(bytes, gRemainingBytes);
    if (wanted == 0)
        return 0;
    const int64_t got = readFile(gFile, buffer, static_cast<size_t>(wanted));
    if (got <= 0) {
        gRemainingBytes = 0;   // the file ended early (or failed): move on to the next one
        return 0;
    }
    gRemainingBytes -= static_cast<uint64_t>(got);
    return static_cast<uint64_t>(got);
}

} // namespace

void resetAudioReader(const structSession& session)
{
    closeAudioFile();
    gDirectory = session.directory;
    // Entries are opened relative to the session directory; a relative directory is fixed to
    // the current directory now, so a later change of directory cannot misdirect the reader.
    if (!gDirectory.empty() && gDirectory[0] != '/') {
        std::string current;
        if (getCurrentDirectory(current))
            gDirectory = (current.empty() || current.back() != '/' ? current + "/" : current) + gDirectory;
    }
    gEntries = session.audioFiles;
    gNextEntry = 0;
    gTriggerOn = session.triggerOn != 0;
    gInside = false;
    resetAudioTimes();
}

int openNextAudioFile()
{
    if (gFile != kInvalidHandle && gRemainingBytes == 0)
        closeAudioFile();
    if (gFile != kInvalidHandle)
        return 1;
    if (gNextEntry >= gEntries.size())
        return 1;
    const std::string& entry = gEntries[gNextEntry++];
    // An unreadable last entry does not switch the audio off (nothing follows it), but it is said.
    const bool last = gNextEntry == gEntries.size();
    auto unreadable = [&]() {
        closeAudioFile();
        if (last)
            consolePrint("ERR: Unreadable PCM Data file %s - skipped\r\n", entry.c_str());
        return last ? 1 : 0;
    };

    gFile = openFile(pathOf(entry).c_str(), FileAccess::Read);
    if (gFile == kInvalidHandle)
        return unreadable();
    structWaveFormat format;
    if (!readWaveHeader(entry, format))
        return unreadable();
    // Only what the level meter is built for: 48 kHz, one channel of 16-bit samples.
    if (format.sampleRateHz != kAudioSampleRateHz || format.avgBytesPerSecond == 0 || format.channels != 1 ||
        format.bitsPerSample != 16) {
        closeAudioFile();
        return 0;
    }
    const uint64_t lengthSeconds = gRemainingBytes / format.avgBytesPerSecond;
    uint64_t skipSeconds = 0;
    if (announceAudioFile(entry, lengthSeconds, skipSeconds) == 0)
        return unreadable();
    if (skipSeconds == 0)
        return 1;
    // The overlap with the previous file is dropped, and counts against this file's data.
    const uint64_t skipBytes = skipSeconds > gRemainingBytes / format.avgBytesPerSecond
                                   ? gRemainingBytes
                                   : skipSeconds * format.avgBytesPerSecond;
    if (skipBytes == 0 || skipBytes > static_cast<uint64_t>(INT64_MAX) ||
        seekFileRelative(gFile, static_cast<int64_t>(skipBytes)) < 0)
        return 0;
    gRemainingBytes -= skipBytes;
    return 1;
}

int checkAudioBlock(structCalendarTime& blockTime, bool& stretchEnded)
{
    stretchEnded = false;
    const int audioOk = openNextAudioFile();
    if (audioOk == 0) {
        consolePrint("Raw Data Disabled - Error Opening PCM Data file\r\n");
        if (gRawDataDisabled != nullptr)
            gRawDataDisabled();
    }
    const structLevelRecord& record = currentLevelRecord();
    const int inRange = gTriggerOn ? isRecordInAudioRange(record.minute, record.second, record.tenth) : 1;
    const structLevelFileHeader& header = currentLevelFileHeader();
    blockTime.year = header.year;
    blockTime.month = header.month;
    blockTime.dayOfWeek = 0;
    blockTime.day = header.day;
    blockTime.hour = header.hour;
    blockTime.minute = record.minute;
    blockTime.second = record.second;
    blockTime.milliseconds = record.tenth;
    if (audioOk != 0 && inRange != 0) {
        gInside = true;
        return 1;
    }
    if (gInside) {
        gInside = false;
        stretchEnded = true;
    }
    return 0;
}

int readAudioSamples(int16_t* buffer, uint64_t count, structCalendarTime& blockTime)
{
    if (gFile == kInvalidHandle)
        return 0;
    auto* bytes = reinterpret_cast<unsigned char*>(buffer);
    const uint64_t wanted = count * 2;
    uint64_t done = readData(bytes, wanted);
    // The file has ended: run on into the following files until the buffer is full. A file
    // that yields nothing (all of it overlap, or cut short) is passed over on the next turn.
    while (done < wanted) {
        bool stretchEnded = false;
        if (checkAudioBlock(blockTime, stretchEnded) == 0 || gFile == kInvalidHandle)
            break;
        done += readData(bytes + done, wanted - done);
    }
    if (done < wanted)
        std::memset(bytes + done, 0, static_cast<size_t>(wanted - done));
    return done > 0 ? 1 : 0;
}

void closeAudioFile()
{
    closeFile(gFile);
    gRemainingBytes = 0;
}

void setRawDataDisabledHandler(void (*handler)())
{
    gRawDataDisabled = handler;
}

bool audioFileOpen()
{
    return gFile != kInvalidHandle;
}

bool audioFilesLeft()
{
    return gNextEntry < gEntries.size();
}

uint64_t audioBytesRemaining()
{
    return gRemainingBytes;
}
