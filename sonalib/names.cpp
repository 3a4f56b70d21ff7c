// Name tables of the weightings and the filter bank bands.
#include "sonalib/fweight.h"
#include "sonalib/octave_filter.h"
#include "sonalib/tweight.h"

namespace Sonalib {

namespace {
const char* const kFullNames[OctaveFilter::kOctaveBands] = {"8Hz",   "16Hz",  "31.5Hz", "63Hz", "125Hz", "250Hz",
                                                            "500Hz", "1kHz",  "2kHz",   "4kHz", "8kHz",  "16kHz"};
const char* const kThirdNames[OctaveFilter::kThirdOctaveBands] = {
    "6.3Hz", "8Hz",    "10Hz",   "12.5Hz", "16Hz",   "20Hz",  "25Hz",    "31.5Hz", "40Hz",
    "50Hz",  "63Hz",   "80Hz",   "100Hz",  "125Hz",  "160Hz", "200Hz",   "250Hz",  "315Hz",
    "400Hz", "500Hz",  "630Hz",  "800Hz",  "1kHz",   "1.25kHz", "1.6kHz", "2kHz",   "2.5kHz",
    "3.15kHz", "4kHz", "5kHz",   "6.3kHz", "8kHz",   "10kHz", "12.5kHz", "16kHz",  "20kHz"};
} // namespace

const char* FWeight::longName(unsigned code)
{
    switch (code) {
    case Z: return "Z-Weighted";
    case A: return "A-Weighted";
    case C: return "C-Weighted";
    default: return "?";
    }
}

const char* FWeight::shortName(unsigned code)
{
    switch (code) {
    case Z: return "Z";
    case A: return "A";
    case C: return "C";
    default: return "?";
    }
}

const char* TWeight::longName(unsigned code)
{
    switch (code) {
    case N: return "No Time Weighting";
    case F: return "Fast";
    case S: return "Slow";
    default: return "?";
    }
}

const char* TWeight::shortName(unsigned code)
{
    switch (code) {
    case N: return "N";
    case F: return "F";
    case S: return "S";
    default: return "?";
    }
}

const char* OctaveFilter::getFullName(unsigned band)
{
    return band < kOctaveBands ? kFullNames[band] : "?";
}

const char* OctaveFilter::getThirdName(unsigned band)
{
    return band < kThirdOctaveBands ? kThirdNames[band] : "?";
}

} // namespace Sonalib
