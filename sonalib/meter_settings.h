// Configuration records of the level meter, as the run options hold them and the workers copy
// them: the octave/third-octave filter bank and the extra filtered channel, and the named
// settings they are made of.
// Configuration records of the level meter, as the run options hold them, the workers copy them
// and a Sonameter is configured with: the octave/third-octave filter bank and the extra filtered
// channel, and the named settings they are made of.
#pragma once

#include <cstdint>
#include <vector>

namespace Sonalib {

// The extra channel's filter. The values index the file names' table (filterTypeName).
enum class FilterType : uint32_t { None = 0, LowPass = 1, HighPass = 2, BandPass = 3, BandStop = 4, AllPass = 6 };

// Frequency weighting ahead of the filters.
enum class FrequencyWeighting : uint32_t { Z, A, C };
// Time weighting of the levels (N: none, the statistics step's mean square).
enum class TimeWeighting : uint32_t { N, F, S };
// The filter bank's bands: none, the 12 octaves or the 36 third octaves.
enum class BandSet : uint32_t { None = 0, Octave = 1, ThirdOctave = 3 };

// Names as the result files and console lines print them: "A-Weighted", "Fast" (long) and
// "A", "F" (short, in file names); "?" for a value outside the enumeration.
const char* longName(FrequencyWeighting w);
const char* shortName(FrequencyWeighting w);
const char* longName(TimeWeighting w);
const char* shortName(TimeWeighting w);

// Bands of a set: 0, 12 or 36; bands per octave: 0, 1 or 3 (the -oct word).
constexpr unsigned bandCount(BandSet set) { return static_cast<unsigned>(set) * 12U; }
constexpr unsigned bandsPerOctave(BandSet set) { return static_cast<unsigned>(set); }
// The set's part of the Leq and event file names: "1OCT" or "3OCT" (empty for none).
constexpr const char* bandSetFileTag(BandSet set)
{
    return set == BandSet::ThirdOctave ? "3OCT" : (set == BandSet::Octave ? "1OCT" : "");
}
// Nominal name of band b of the set ("31.5Hz", "1.25kHz").
const char* bandName(BandSet set, unsigned band);

struct structOctaveSettings {
    FrequencyWeighting frequencyWeighting = FrequencyWeighting::A;   // ahead of the band filters
    TimeWeighting timeWeighting = TimeWeighting::F;                  // of the band levels
    BandSet bandSet = BandSet::None;
    unsigned bandCount() const { return Sonalib::bandCount(bandSet); }
};

struct structAuxSettings {
    FrequencyWeighting frequencyWeighting = FrequencyWeighting::Z;   // A or C once the channel is set
    TimeWeighting timeWeighting = TimeWeighting::N;
    FilterType filterType = FilterType::None;
    float edges[2] = {0.0F, 0.0F};     // Hz: cut-off (low-, high-pass) or lower and upper edge (band-pass, -stop)
};

// Everything a Sonameter measures: the filter bank with the weighting ahead of it and of its
// levels, the extra channel, and the percent values of the statistical levels (in the order
// getStatistics gives them).
struct structMeterSettings {
    structOctaveSettings octave;
    structAuxSettings aux;
    std::vector<int32_t> percentiles;
};

} // namespace Sonalib
