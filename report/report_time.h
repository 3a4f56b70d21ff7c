// Whole-second clock arithmetic of the report: hours and days of clock seconds, which may lie
// before 1970 and so need division that rounds down.
#pragma once

#include <cstdint>

inline constexpr int64_t kSecondsPerHour = 3600;
inline constexpr int64_t kSecondsPerDay = 86400;

// a / b rounded towards minus infinity (b > 0): the hour or day a time lies in.
constexpr int64_t floorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
