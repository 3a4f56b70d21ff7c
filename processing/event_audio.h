// The sound of a noise event: its clip (Ogg Opus, the recorded signal unweighted and at its
// recorded level), encoded on a worker thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/calendar.h"
#include "statistics/noise_events.h"

// Encoder settings, chosen by measurement (bench/event_clip_bench, README "Noise events"): full
// band (the codec passes up to 20 kHz), music mode, constrained variable bit rate, 120 ms packets
// (the encoder's cost per call is high, so fewer calls encode faster at the same quality).
constexpr int32_t kClipBitRate = 64000;
constexpr int kClipComplexity = 0;
constexpr uint64_t kClipMarginSeconds = 2;    // audio before and after the event
constexpr uint64_t kClipLongestSeconds = 60;  // a longer event gets this much around its LAmax

// The audio a clip holds: from the event's start less 2 s to its end plus 2 s; for an event
// longer than 60 s, the 60 s centred on its LAmax. Kept inside [limitStart, limitEnd) (the
// recording that holds the event, for triggered sessions; pass 0 and UINT64_MAX for none).
struct structClipSpan {
    FileTime from = 0;
    uint64_t samples = 0;
};
structClipSpan eventClipSpan(const structNoiseEvent& event, FileTime limitStart, FileTime limitEnd);

// Writes count samples (48 kHz mono) as an Ogg Opus file at path, its stream numbered
// serialNumber (the same samples and number give the same bytes). False with a reason when the
// file cannot be written or the encoder refuses.
bool encodeOpusClip(const std::string& path, const int16_t* samples, uint64_t count, int32_t bitRate,
                    int complexity, int32_t serialNumber, std::string& reason);
