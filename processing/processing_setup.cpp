/*
 * Turns a session's calibration and range into the settings every worker reads, builds one level
 * meter per work item from its octave, extra-channel and percentile settings, and reports the
 * process's resident memory.
 */
#include "processing/processing_setup.h"

#include <cmath>

#include "platform/process.h"

float calibrationGain(float calibrationDb)
{
    // For 20 dB the exponent is 1.0 and the gain 10.0; for -6 dB it is -0.3 and the gain about
    // 0.501.
    const float exponent = calibrationDb * 0.05F;
    return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}

uint64_t processWorkingSetSize()
{
    return residentSetBytes();
}

structWorkerSettings workerSettingsFor(uint32_t leqSeconds, float calibrationDb, float rangeMultiplier)
{
    structWorkerSettings settings;
    settings.leqSeconds = leqSeconds;
    settings.calibrationGain = calibrationGain(calibrationDb);
    settings.rangeMultiplier = rangeMultiplier;
    return settings;
}

unsigned firstMeterBand(BandSet bandSet)
{
    return bandSet == BandSet::Octave ? Sonalib::Sonameter::kFirstOctaveBand
                                      : Sonalib::Sonameter::kFirstThirdOctaveBand;
}

std::unique_ptr<Sonalib::Sonameter> configureSonameter(const structWorkItem& item, Sonalib::Status& status)
{
    auto meter = std::make_unique<Sonalib::Sonameter>(kAudioSampleRateHz, 1, kAudioSampleRateHz);
    status = meter->configure(Sonalib::structMeterSettings{item.octave, item.aux, item.percentiles});
    if (!status.isOk())
        meter.reset();
    return meter;
}
