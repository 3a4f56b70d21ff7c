#include "input/audio_map.h"

#include <algorithm>
#include <cstring>

#include "input/timestamps.h"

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

// The directory made absolute against the current directory when relative.
std::string fixedDirectory(const std::string& directory)
{
    if (directory.empty() || directory[0] == '/')
        return directory;
    std::string current;
    if (!getCurrentDirectory(current).isOk())
        return directory;
    return (current.empty() || current.back() != '/' ? current + "/" : current) + directory;
}

// Reads count bytes at offset; the bytes read (fewer at the end of the file or on an error).
uint64_t readAt(FileHandle file, uint64_t offset, unsigned char* buffer, uint64_t count)
{
    size_t got = 0;
    static_cast<void>(readFileAt(file, buffer, static_cast<size_t>(count), offset, got));
    return got;
}

} // namespace

bool structWaveLayout::usable() const
{
    return sampleRateHz == kAudioSampleRateHz && avgBytesPerSecond != 0 && channels == 1 && bitsPerSample == 16;
}

bool readWaveLayout(FileHandle file, structWaveLayout& layout)
{
    layout = structWaveLayout{};
    unsigned char header[72];
    size_t read = 0;
    uint64_t fileBytes = 0;
    if (!readFile(file, header, sizeof header, read).isOk() || !fileSize(file, fileBytes).isOk())
        return false;
    const auto got = static_cast<int64_t>(read);
    const auto size = static_cast<int64_t>(fileBytes);
    if (got < 12 || std::memcmp(header, "RIFF", 4) != 0)
        return false;
    const int64_t fmt = got >= 20 && std::memcmp(header + 12, "LIST", 4) == 0 ? 40 : 12;
    if (got < fmt + 32 || std::memcmp(header + fmt, "fmt ", 4) != 0)
        return false;
    const unsigned char* f = header + fmt;
    layout.channels = le16(f + 10);
    layout.sampleRateHz = le32(f + 12);
    layout.avgBytesPerSecond = le32(f + 16);
    layout.bitsPerSample = le16(f + 22);
    layout.dataOffset = static_cast<uint64_t>(fmt + 32);
    layout.dataBytes = static_cast<uint64_t>(std::max<int64_t>(size - 32 - fmt, 0));
    layout.sizeMismatch = le32(f + 28) != layout.dataBytes;
    return seekFileRelative(file, static_cast<int64_t>(layout.dataOffset) - got).isOk();
}

FileTime structAudioFileSpan::end() const
{
    return timeAfterSamples(start, samples);
}

AudioMap::AudioMap(const structSession& session) : directory_(fixedDirectory(session.directory))
{
    // Each file's place from its name, in list order (a continuation file follows the files of
    // its recording listed before it)...
    AudioTimes times(session.preRecordSeconds);
    uint32_t recording = 0;
    bool anyRecording = false;
    std::vector<structAudioFileSpan> placed;
    entries_.reserve(session.audioFiles.size());
    for (const auto& entry : session.audioFiles) {
        structAudioListEntry& listed = entries_.emplace_back();
        listed.entry = entry;
        FileHandle file = kInvalidHandle;
        structWaveLayout layout;
        listed.readable = openFile(joinPath(directory_, entry).c_str(), FileAccess::Read, file).isOk() &&
                          readWaveLayout(file, layout);
        static_cast<void>(closeFile(file));   // read only: nothing to lose
        listed.sizeMismatch = layout.sizeMismatch;
        listed.usable = listed.readable && layout.usable();
        if (!listed.usable)
            continue;
        listed.lengthSeconds = layout.dataBytes / layout.avgBytesPerSecond;
        const size_t slash = entry.rfind('/');
        FileTime named = 0;
        bool first = false;
        if (!readAudioName(slash == std::string::npos ? entry : entry.substr(slash + 1), named, first) ||
            !times.audioFileStartTime(entry, listed.lengthSeconds, listed.start))
            continue;
        listed.timed = true;
        if (first && anyRecording)
            ++recording;
        anyRecording = true;
        structAudioFileSpan span;
        span.entry = entry;
        span.dataOffset = layout.dataOffset;
        span.recording = recording;
        span.start = listed.start;
        span.samples = layout.dataBytes / 2;
        placed.push_back(std::move(span));
    }
    // ...then in time order, so that where files overlap the one that started first keeps the
    // overlap, wherever the list puts it.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const structAudioFileSpan& a, const structAudioFileSpan& b) { return a.start < b.start; });
    FileTime coveredUntil = 0;
    for (auto& span : placed) {
        const uint64_t skip = std::min(span.samples, samplesBetween(span.start, coveredUntil));
        span.firstSample = skip;
        span.samples -= skip;
        span.start = timeAfterSamples(span.start, skip);
        if (span.samples == 0)
            continue;
        coveredUntil = std::max(coveredUntil, span.end());
        files_.push_back(std::move(span));
    }
}

std::vector<structAudioFileSpan>::const_iterator AudioMap::firstEndingAfter(FileTime t) const
{
    // The spans are in time order and do not overlap, so their ends rise too: a binary search
    // keeps a season of hourly files as quick as one.
    return std::partition_point(files_.begin(), files_.end(),
                                [t](const structAudioFileSpan& f) { return f.end() <= t; });
}

uint64_t AudioMap::read(FileTime from, uint64_t count, int16_t* out) const
{
    const FileTime to = timeAfterSamples(from, count);
    uint64_t covered = 0;
    uint64_t written = 0;   // the buffer holds audio or zeros up to here
    for (auto it = firstEndingAfter(from); it != files_.end() && it->start < to; ++it) {
        const structAudioFileSpan& f = *it;
        // Where the file's share begins in the buffer, and which of its samples comes first.
        const uint64_t outFirst = f.start > from ? std::min(count, samplesBetween(from, f.start)) : 0;
        const uint64_t fileFirst = f.start < from ? samplesBetween(f.start, from) : 0;
        if (fileFirst >= f.samples || outFirst >= count)
            continue;
        const uint64_t n = std::min(count - outFirst, f.samples - fileFirst);
        // Zeros where no file holds audio: the gap before this file's share, and whatever of
        // the share a file that cannot be opened or read short leaves.
        if (outFirst > written)
            std::fill(out + written, out + outFirst, int16_t{0});
        written = std::max(written, outFirst + n);
        FileHandle file = kInvalidHandle;
        if (!openFile(joinPath(directory_, f.entry).c_str(), FileAccess::Read, file).isOk()) {
            std::fill(out + outFirst, out + outFirst + n, int16_t{0});
            continue;
        }
        const uint64_t offset = f.dataOffset + (f.firstSample + fileFirst) * 2;
        const uint64_t got = readAt(file, offset, reinterpret_cast<unsigned char*>(out + outFirst), n * 2) / 2;
        static_cast<void>(closeFile(file));
        // Samples are little-endian 16-bit, as this machine's.
        if (got < n)
            std::fill(out + outFirst + got, out + outFirst + n, int16_t{0});
        covered += got;
    }
    if (written < count)
        std::fill(out + written, out + count, int16_t{0});
    return covered;
}

bool AudioMap::covers(FileTime from, FileTime to) const
{
    // Files are in time order and do not overlap: walk from file to file while each starts where
    // the one before ended.
    FileTime reached = from;
    for (auto f = firstEndingAfter(from); f != files_.end(); ++f) {
        if (f->start > reached)
            return false;
        reached = f->end();
        if (reached >= to)
            return true;
    }
    return false;
}

uint64_t AudioMap::contiguousBefore(FileTime t, uint64_t most) const
{
    if (t == 0)
        return 0;
    uint64_t samples = 0;
    FileTime reached = t;
    // From the file that holds the sample just before t (if any), back while the files touch.
    auto last = firstEndingAfter(t - 1);
    if (last != files_.end())
        ++last;
    for (auto f = std::make_reverse_iterator(last); f != files_.rend() && samples < most; ++f) {
        if (f->start >= reached)
            continue;
        if (f->end() < reached)
            break;
        samples += samplesBetween(f->start, reached);
        reached = f->start;
    }
    return std::min(samples, most);
}

bool AudioMap::recordingAt(FileTime t, FileTime& start, FileTime& end) const
{
    const auto holder = firstEndingAfter(t);
    if (holder == files_.end() || holder->start > t)
        return false;
    start = holder->start;
    end = holder->end();
    for (const auto& f : files_) {
        if (f.recording != holder->recording)
            continue;
        start = std::min(start, f.start);
        end = std::max(end, f.end());
    }
    return true;
}
