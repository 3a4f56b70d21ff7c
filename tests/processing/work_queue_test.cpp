#include <gtest/gtest.h>

#include "input/wave_format.h"
#include "input/audio_map.h"
#include "input/audio_reader.h"
#include "input/level_file.h"
#include "platform/console.h"
#include "support/console_capture.h"
#include "processing/work_queue.h"
#include "support/session_writer.h"
#include "support/test_support.h"

namespace {

using testsupport::TempDir;

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Three one-second items of a minute of audio through a queue of the given octave settings;
// returns the console text and the number of rows in the 1 kHz band file.
struct structQueueRun {
    std::string printed;
    size_t bandRows = 0;
};

structQueueRun runThreeItems(const TempDir& dir, const structOctaveSettings& octave)
{
    WorkerPool workers(2);
    structSession session;
    session.directory = dir.path();
    session.audioFiles = {"data.000/20260305_140000.wav"};
    const AudioMap audio(session);
    AudioReader reader(audio, false);
    BandFiles bands(octave.bandSet);
    FilteredFile filtered;
    structLeqPartNumbers parts;
    LeqFiles leq(octave.bandSet, parts);
    structQueueRun result;
    beginConsoleCapture();
    {
        const structOutputNaming naming{dir.path() + "/", "Q", false};
        EXPECT_TRUE(bands.open(naming, FrequencyWeighting::A, 15, TimeWeighting::F).isOk());
        structHeaderInfo header;
        header.percentiles = {50.0F};
        bands.writeHeaders(header);
        WorkQueue queue(workers, workerSettingsFor(0, 0.0F, 1.0F), {50.0F}, octave, structAuxSettings{}, audio,
                        structBandOutputs{bands, filtered, leq});
        structLevelFileHeader levelHeader;
        levelHeader.time.day = 5;
        levelHeader.time.month = 3;
        levelHeader.time.year = 2026;
        levelHeader.time.hour = 14;
        auto item = queue.newWorkItem();
        for (uint16_t second = 0; second < 3; ++second) {
            for (uint16_t tenth = 1; tenth <= 10; ++tenth) {
                structLevelRecord record;
                record.second = static_cast<uint16_t>(second + tenth / 10);
                record.tenth = tenth % 10;
                bool ended = false;
                EXPECT_TRUE(reader.advanceToRecord(levelHeader, record, ended));
                item->blockTime = levelHeader.time;
                item->blockTime.second = record.second;
                item->blockTime.tenth = record.tenth;
                item->recordFlags.push_back(0);
            }
            EXPECT_TRUE(queue.queueWorkItem(item, 20.0F));
        }
        queue.finish();
    }
    result.printed = endConsoleCapture();
    result.bandRows = testsupport::splitCrlfLines(testsupport::readFile(dir / "Q_1kHz.csv")).size() - 21;
    return result;
}

TEST(WorkQueueTest, AWorkerFailureIsSaidOnceAndTheQueueGoesOn)
{
    TempDir dir;
    testsupport::writeFile(dir / "data.000/20260305_140000.wav",
                           formatWave(std::vector<int16_t>(48000 * 60, 1000)));
    structOctaveSettings good;
    good.bandSet = BandSet::Octave;
    structOctaveSettings bad = good;
    // A code the meter does not know: every item's meter fails to configure.
    bad.timeWeighting = static_cast<TimeWeighting>(7);

    // The failing session says it once, for all its items, and nothing else; its queue still
    // finishes, and a later queue in the same process works and reports afresh.
    for (int round = 0; round < 2; ++round) {
        const structQueueRun failed = runThreeItems(dir, bad);
        EXPECT_EQ(occurrences(failed.printed, "Unable to configure filters - unknown time weighting\r\n"), 1U)
            << failed.printed;
        EXPECT_EQ(occurrences(failed.printed, "Error"), 0U) << failed.printed;
        EXPECT_EQ(failed.bandRows, 0U);
        const structQueueRun fine = runThreeItems(dir, good);
        EXPECT_EQ(occurrences(fine.printed, "Unable"), 0U) << fine.printed;
        EXPECT_EQ(fine.bandRows, 3U);
    }
}

} // namespace
