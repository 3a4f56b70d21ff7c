// The noise event files of one session: one row per event ("<name>_EVENTS.csv") and, with the
// filter bank on, one band spectrum per event that the audio covers ("<name>_EVENTS1OCT.csv" or
// "_EVENTS3OCT.csv"). Written by the run thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/header_info.h"
#include "results/meter_vocabulary.h"
#include "results/result_file.h"
#include "statistics/noise_events.h"

// The settings as file names carry them: "65_1_2", "+7.5_0.5_2".
std::string eventSettingsName(const structEventSettings& settings);
// The folder of the session's event clips, ending in '/': "<out><name>_EVENTS/", in bin mode
// "<out><name>/<name>_EVENTS/". Not created here.
std::string eventClipDirectory(const structOutputNaming& naming);
// "hh:mm:ss.t" of a time.
std::string formatTenthTime(FileTime time);

class EventsFile {
public:
    // Creates "<out><name>_EVENTS.csv" (bin mode: "<out><name>/EVENTS_<settings>.csv") and, for a
    // filter bank that is on, the spectra file "<out><name>_EVENTS1OCT.csv" or "_EVENTS3OCT.csv"
    // (bin mode: "EVENTS1OCT_<settings>.csv"). The events file's failure to be created, or ok; a
    // spectra file that cannot be created only leaves the spectra out (spectraOpen) and is kept
    // in failure().
    Status open(const structOutputNaming& naming, const structEventSettings& settings, BandSet bandSet);
    bool spectraOpen() const { return spectra_.isOpen(); }

    // Header blocks (the threshold settings in the trigger lines) and column headers.
    Status writeHeaders(const structHeaderInfo& header, const structEventSettings& settings,
                        TimeWeighting generalTimeWeighting);
    // One event; clip is its clip's file name or empty.
    Status writeEvent(const structNoiseEvent& event, const std::string& clip);
    // One event's band levels (dB), bands in order.
    Status writeSpectrum(uint32_t eventNumber, const std::vector<float>& levels);
    void close();
    // The first failure of either file (open, write or close); ok when none.
    Status failure() const;

private:
    ResultFile events_;
    ResultFile spectra_;
    BandSet bandSet_ = BandSet::None;
};
