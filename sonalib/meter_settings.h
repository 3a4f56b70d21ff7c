// Configuration records of the level meter, as the run options hold them and the workers copy
// them: the octave/third-octave filter bank and the extra filtered channel.
#pragma once

#include <cstdint>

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
    uint32_t filterType = 0;           // 0 none, 1 low-pass, 2 high-pass, 3 band-pass, 4 band-stop, 6 all-pass
    float sampleRate = 0.0F;           // Hz, set at every session start
    float edges[2] = {0.0F, 0.0F};     // Hz: cut-off (types 1, 2) or lower and upper edge (types 3, 4)
    uint32_t bandIndex[2] = {0, 0};    // positions of the edges' nominal frequencies (0..29)
};
