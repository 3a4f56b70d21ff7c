#include "processing/event_audio.h"

#include <algorithm>
#include <opus/opusenc.h>

#include "input/audio_time.h"
#include "platform/files.h"

namespace {

// The encoder's output goes through the platform's file calls.
struct structClipSink {
    FileHandle file = kInvalidHandle;
    Status status;   // the first failure of a write or the close
};

int writeClip(void* user, const unsigned char* data, opus_int32 length)
{
    auto* sink = static_cast<structClipSink*>(user);
    sink->status.update(writeFile(sink->file, data, static_cast<size_t>(length)));
    return sink->status.isOk() ? 0 : 1;
}

int closeClip(void* user)
{
    auto* sink = static_cast<structClipSink*>(user);
    sink->status.update(closeFile(sink->file));
    return sink->status.isOk() ? 0 : 1;
}

} // namespace

structClipSpan eventClipSpan(const structNoiseEvent& event, FileTime limitStart, FileTime limitEnd)
{
    const FileTime margin = kClipMarginSeconds * kTicksPerSecond;
    FileTime from = event.start > margin ? event.start - margin : 0;
    FileTime to = event.end + margin;
    const FileTime longest = kClipLongestSeconds * kTicksPerSecond;
    if (event.end - event.start > longest) {
        // The LAmax record's 100 ms in the middle.
        const FileTime centre = event.lmaxTime - kTicksPerRecord / 2;
        from = std::clamp(centre - longest / 2, event.start, event.end - longest);
        to = from + longest;
    }
    from = std::max(from, limitStart);
    to = std::min(to, limitEnd);
    return structClipSpan{from, samplesBetween(from, to)};
}

bool encodeOpusClip(const std::string& path, const int16_t* samples, uint64_t count, int32_t bitRate,
                    int complexity, int32_t serialNumber, std::string& reason)
{
    structClipSink sink;
    const Status opened = openFile(path.c_str(), FileAccess::Write, sink.file);
    if (!opened.isOk()) {
        reason = errorText(opened.errorNumber());
        return false;
    }
    const OpusEncCallbacks callbacks{writeClip, closeClip};
    OggOpusComments* comments = ope_comments_create();
    int error = OPE_OK;
    OggOpusEnc* encoder = comments != nullptr
                              ? ope_encoder_create_callbacks(&callbacks, &sink, comments, kAudioSampleRateHz, 1, 0, &error)
                              : nullptr;
    if (encoder == nullptr) {
        reason = comments == nullptr ? "out of memory" : ope_strerror(error);
        ope_comments_destroy(comments);
        static_cast<void>(closeFile(sink.file));   // nothing written yet: the file goes
        static_cast<void>(deleteFile(path.c_str()));
        return false;
    }
    // Only the codec's transform layer: the speech layer never serves full-band audio at this
    // bit rate, and leaving it out spares its analysis on every packet.
    ope_encoder_ctl(encoder, OPUS_SET_APPLICATION(OPUS_APPLICATION_RESTRICTED_LOWDELAY));
    // A fixed stream number in place of the library's random one: a run repeated writes the same
    // clips, byte for byte.
    ope_encoder_ctl(encoder, OPE_SET_SERIALNO(serialNumber));
    ope_encoder_ctl(encoder, OPUS_SET_BITRATE(bitRate));
    ope_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(complexity));
    ope_encoder_ctl(encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_MUSIC));
    ope_encoder_ctl(encoder, OPUS_SET_BANDWIDTH(OPUS_BANDWIDTH_FULLBAND));
    ope_encoder_ctl(encoder, OPUS_SET_VBR_CONSTRAINT(1));
    ope_encoder_ctl(encoder, OPUS_SET_EXPERT_FRAME_DURATION(OPUS_FRAMESIZE_120_MS));
    // In whole seconds: the encoder takes an int count.
    for (uint64_t p = 0; p < count && error == OPE_OK; p += kAudioSampleRateHz) {
        const auto n = static_cast<int>(std::min(kAudioSampleRateHz, count - p));
        error = ope_encoder_write(encoder, samples + p, n);
    }
    if (error == OPE_OK)
        error = ope_encoder_drain(encoder);
    ope_encoder_destroy(encoder);   // closes the file through closeClip
    ope_comments_destroy(comments);
    if (error != OPE_OK || !sink.status.isOk()) {
        reason = !sink.status.isOk() ? errorText(sink.status.errorNumber()) : ope_strerror(error);
        static_cast<void>(deleteFile(path.c_str()));   // a clip cut short is no clip
        return false;
    }
    return true;
}
