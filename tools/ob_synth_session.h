// Writes the session directory: the information file, the hourly level files data.000/
// YYYYMMDD_HH.csv and the audio files data.000/YYYYMMDD_HHMMSS[_NNN].wav, streamed one second
// at a time so that memory stays the same for a session of any length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ob_synth_options.h"

// One audio file: its name in data.000 and the session samples it holds.
struct structAudioFilePlan {
    std::string name;
    uint64_t firstSample = 0;
    uint64_t sampleCount = 0;
};

// The audio files of the session in name order. A recording (the whole session, or a trigger's
// stretch with its pre-record) is cut by the gaps; each piece starts a file named with its
// start plus the pre-record (the trigger moment), and goes on in continuation files with the
// same name and _001, _002 ... when it is longer than the longest file. Returns false (and
// prints why) when the names would not sort in time order.
bool planAudioFiles(const structSynthOptions& options, std::vector<structAudioFilePlan>& files);

struct structSynthSummary {
    std::string directory;
    unsigned levelFiles = 0;
    uint64_t records = 0;
    unsigned audioFiles = 0;
    uint64_t audioSamples = 0;
};

// Makes outputDirectory/<name>/ (which must not exist yet) and writes the session. Returns 1,
// or 0 after printing what could not be written.
int writeSynthSession(const structSynthOptions& options, structSynthSummary& summary);
