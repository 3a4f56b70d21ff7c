// Octave (12 bands, 8 Hz to 16 kHz) and one-third-octave (36 bands, 6.3 Hz to 20 kHz) filter
// bank of the level meter, base-10 band edges.
#pragma once

namespace Sonalib {

class OctaveFilter {
public:
    static constexpr unsigned kOctaveBands = 12;
    static constexpr unsigned kThirdOctaveBands = 36;

    // Nominal band names ("8Hz" ... "16kHz", "6.3Hz" ... "20kHz"): they appear in file names,
    // so they hold no '/' and no blank. An index out of range gives "?".
    static const char* getFullName(unsigned band);
    static const char* getThirdName(unsigned band);
};

} // namespace Sonalib
