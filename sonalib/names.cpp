// Name tables of the weightings and the filter bank bands.
#include "sonalib/meter_settings.h"
#include "sonalib/octave_filter.h"

namespace Sonalib {

namespace {
// The table holds twelve nominal octave names from 8 Hz to 16 kHz, indexed by band. Its size comes
// from OctaveFilter::kOctaveBands, so the list must match that count.
const char* const kFullNames[OctaveFilter::kOctaveBands] = {"8Hz",   "16Hz",  "31.5Hz", "63Hz", "125Hz", "250Hz",
                                                            "500Hz", "1kHz",  "2kHz",   "4kHz", "8kHz",  "16kHz"};
// The table holds the 36 nominal third-octave names from 6.3 Hz to 20 kHz, indexed by band and
// sized by OctaveFilter::kThirdOctaveBands.
const char* const kThirdNames[OctaveFilter::kThirdOctaveBands] = {
    "6.3Hz", "8Hz",    "10Hz",   "12.5Hz", "16Hz",   "20Hz",  "25Hz",    "31.5Hz", "40Hz",
    "50Hz",  "63Hz",   "80Hz",   "100Hz",  "125Hz",  "160Hz", "200Hz",   "250Hz",  "315Hz",
    "400Hz", "500Hz",  "630Hz",  "800Hz",  "1kHz",   "1.25kHz", "1.6kHz", "2kHz",   "2.5kHz",
    "3.15kHz", "4kHz", "5kHz",   "6.3kHz", "8kHz",   "10kHz", "12.5kHz", "16kHz",  "20kHz"};
} // namespace

const char* longName(FrequencyWeighting w)
{
    switch (w) {
    case FrequencyWeighting::Z: return "Z-Weighted";
    case FrequencyWeighting::A: return "A-Weighted";
    case FrequencyWeighting::C: return "C-Weighted";
    }
    // This return is reached only by a value cast outside the enumeration.
    return "?";
}

const char* shortName(FrequencyWeighting w)
{
    switch (w) {
    case FrequencyWeighting::Z: return "Z";
    case FrequencyWeighting::A: return "A";
    case FrequencyWeighting::C: return "C";
    }
    return "?";
}

const char* longName(TimeWeighting w)
{
    switch (w) {
    case TimeWeighting::N: return "No Time Weighting";
    case TimeWeighting::F: return "Fast";
    case TimeWeighting::S: return "Slow";
    }
    return "?";
}

const char* shortName(TimeWeighting w)
{
    switch (w) {
    case TimeWeighting::N: return "N";
    case TimeWeighting::F: return "F";
    case TimeWeighting::S: return "S";
    }
    return "?";
}

const char* bandName(BandSet set, unsigned band)
{
    // Every set other than ThirdOctave, None included, takes its names from the octave table.
    return set == BandSet::ThirdOctave ? OctaveFilter::getThirdName(band) : OctaveFilter::getFullName(band);
}

const char* OctaveFilter::getFullName(unsigned band)
{
    // An index past the table gives "?" instead of reading beyond the array.
    return band < kOctaveBands ? kFullNames[band] : "?";
}

const char* OctaveFilter::getThirdName(unsigned band)
{
    return band < kThirdOctaveBands ? kThirdNames[band] : "?";
}

} // namespace Sonalib
