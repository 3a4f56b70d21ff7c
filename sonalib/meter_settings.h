// Configuration records of the level meter, as the run options hold them and the workers copy
// them: the octave/third-octave filter bank and the extra filtered channel.
#pragma once

#include <cstdint>

// The extra channel's filter: the level meter's codes.
enum class FilterType : uint32_t { None = 0, LowPass = 1, HighPass = 2, BandPass = 3, BandStop = 4, AllPass = 6 };

// Frequency weighting codes: Z 0, A 1, C 2. Time weighting codes: N 0, F 2, S 3.
struct structOctaveSettings {
    uint32_t frequencyWeighting = 1;   // weighting ahead of the band filters
    uint32_t timeWeighting = 2;        // time weighting of the band levels
    uint32_t bandCount = 0;            // 0 off, 12 octaves, 36 third octaves
    float sampleRate = 0.0F;           // Hz, set at every session start
};

struct structAuxSettings {
    uint32_t frequencyWeighting = 0;   // A (1) or C (2)
    uint32_t timeWeighting = 0;
    FilterType filterType = FilterType::None;
    float sampleRate = 0.0F;           // Hz, set at every session start
    float edges[2] = {0.0F, 0.0F};     // Hz: cut-off (low-, high-pass) or lower and upper edge (band-pass, -stop)
    uint32_t bandIndex[2] = {0, 0};    // positions of the edges' nominal frequencies (0..29)
};
