// Frequency weighting of the level meter: Z (flat), A and C.
#pragma once

namespace Sonalib {

class FWeight {
public:
    enum FWeightEnum : unsigned { Z = 0, A = 1, C = 2, All = 5 };

    // Names by code: long names for headers and console lines, short ones for file names.
    // An unknown code gives "?".
    static const char* longName(unsigned code);
    static const char* shortName(unsigned code);
};

} // namespace Sonalib
