// Configuration records of the level meter, as the run options hold them and the workers copy
// them: the octave/third-octave filter bank and the extra filtered channel, and the named
// settings they are made of.
#pragma once

#include <cstdint>

#include "sonalib/fweight.h"
#include "sonalib/octave_filter.h"
#include "sonalib/tweight.h"

// The extra channel's filter: the level meter's codes.
enum class FilterType : uint32_t { None = 0, LowPass = 1, HighPass = 2, BandPass = 3, BandStop = 4, AllPass = 6 };

// Frequency weighting ahead of the filters; the values are the level meter's codes.
enum class FrequencyWeighting : uint32_t { Z = Sonalib::FWeight::Z, A = Sonalib::FWeight::A, C = Sonalib::FWeight::C };
// Time weighting of the levels (N: none, the statistics step's mean square); the level meter's codes.
enum class TimeWeighting : uint32_t { N = Sonalib::TWeight::N, F = Sonalib::TWeight::F, S = Sonalib::TWeight::S };
// The filter bank's bands: none, the 12 octaves or the 36 third octaves.
enum class BandSet : uint32_t { None = 0, Octave = 1, ThirdOctave = 3 };

// The level meter's code of a setting.
constexpr unsigned meterCode(FrequencyWeighting w) { return static_cast<unsigned>(w); }
constexpr unsigned meterCode(TimeWeighting w) { return static_cast<unsigned>(w); }

// Names as the result files and console lines print them: "A-Weighted", "Fast" (long) and
// "A", "F" (short, in file names).
inline const char* longName(FrequencyWeighting w) { return Sonalib::FWeight::longName(meterCode(w)); }
inline const char* shortName(FrequencyWeighting w) { return Sonalib::FWeight::shortName(meterCode(w)); }
inline const char* longName(TimeWeighting w) { return Sonalib::TWeight::longName(meterCode(w)); }
inline const char* shortName(TimeWeighting w) { return Sonalib::TWeight::shortName(meterCode(w)); }

// Bands of a set: 0, 12 or 36; bands per octave: 0, 1 or 3 (the -oct word).
constexpr unsigned bandCount(BandSet set) { return static_cast<unsigned>(set) * 12U; }
constexpr unsigned bandsPerOctave(BandSet set) { return static_cast<unsigned>(set); }
// The set's part of the Leq and event file names: "1OCT" or "3OCT" (empty for none).
constexpr const char* bandSetFileTag(BandSet set)
{
    return set == BandSet::ThirdOctave ? "3OCT" : (set == BandSet::Octave ? "1OCT" : "");
}
// Nominal name of band b of the set ("31.5Hz", "1.25kHz").
inline const char* bandName(BandSet set, unsigned band)
{
    return set == BandSet::ThirdOctave ? Sonalib::OctaveFilter::getThirdName(band)
                                       : Sonalib::OctaveFilter::getFullName(band);
}

struct structOctaveSettings {
    FrequencyWeighting frequencyWeighting = FrequencyWeighting::A;   // ahead of the band filters
    TimeWeighting timeWeighting = TimeWeighting::F;                  // of the band levels
    BandSet bandSet = BandSet::None;
    unsigned bandCount() const { return ::bandCount(bandSet); }
};

struct structAuxSettings {
    FrequencyWeighting frequencyWeighting = FrequencyWeighting::Z;   // A or C once the channel is set
    TimeWeighting timeWeighting = TimeWeighting::N;
    FilterType filterType = FilterType::None;
    float edges[2] = {0.0F, 0.0F};     // Hz: cut-off (low-, high-pass) or lower and upper edge (band-pass, -stop)
};
