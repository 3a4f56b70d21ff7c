// ob_synth: writes a complete logger session (information file, hourly level files, audio) from
// a sound described on the command line, with the level records computed from the audio.
#include <cstdio>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "platform/console.h"
#include "tools/ob_synth_options.h"
#include "tools/ob_synth_session.h"
#include "tools/ob_synth_signal.h"

int main(int argc, char** argv)
{
    initialiseConsole();
#if defined(__SSE__)
    // Filter states decaying in digital silence must not slow down into denormals.
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
    structSynthOptions options;
    if (argc < 2) {
        printSynthUsage();
        return 255;
    }
    if (!parseSynthOptions(argc, argv, options)) {
        consolePrint("Use ob_synth -h for the options\r\n");
        return 255;
    }
    if (options.help) {
        printSynthUsage();
        return 0;
    }
    std::vector<structAudioFilePlan> plan;
    if (!planAudioFiles(options, plan))
        return 255;
    structSynthSummary summary;
    const int ok = writeSynthSession(options, summary);
    if (!summary.directory.empty())
        consolePrint("%s: %u level file(s), %llu record(s), %u audio file(s), %.1f s of audio\r\n",
                     summary.directory.c_str(), summary.levelFiles, static_cast<unsigned long long>(summary.records),
                     summary.audioFiles,
                     static_cast<double>(summary.audioSamples) / static_cast<double>(kAudioSampleRateHz));
    return ok ? 0 : 1;
}
