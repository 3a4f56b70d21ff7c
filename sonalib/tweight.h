// Exponential time weighting of the level meter: F (125 ms), S (1 s) or none.
#pragma once

namespace Sonalib {

class TWeight {
public:
    enum TWeightEnum : unsigned { N = 0, F = 2, S = 3 };

    // Names by code: long names for headers and console lines, short ones for file names.
    // An unknown code gives "?".
    static const char* longName(unsigned code);
    static const char* shortName(unsigned code);
};

} // namespace Sonalib
