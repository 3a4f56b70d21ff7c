// The session information file (*.inf) and the number readers shared by every text format
// of the logger: the information file, the level files and the audio file names.
#pragma once

#include <cstdint>

#include "input/session.h"

// Result of a number reader. stop is where reading stopped (the first character not used);
// errorMark is set when a '-' directly follows the number, which no field of the logger allows.
struct structUnsignedRead {
    uint32_t value = 0;
    const char* stop = nullptr;
    bool errorMark = false;
    bool anyDigit = false;   // at least one digit was read
};

struct structDecimalRead {
    float value = 0.0f;
    const char* stop = nullptr;
    bool errorMark = false;
    bool anyDigit = false;
};

// Decimal digits from text (never past end), value = value * 10 + digit in unsigned 32-bit
// arithmetic; no digit gives 0 and stops at once.
structUnsignedRead parseUnsigned(const char* text, const char* end);
// Optional leading '-', integer digits, then optionally '.' and fraction digits, all in single
// precision. The error mark is set only when there is no '.' and a '-' follows the digits.
structDecimalRead parseDecimal(const char* text, const char* end);

// Clears every field of session but its directory (and its file lists), then fills it from the
// first "*.inf" file in the directory. True on success; false when there is no such file, it
// cannot be opened ("Error opening session INF file - %s\r\n"), or a line is malformed
// ("ERR: Malformed session INF file - <path>\r\n").
bool readSessionInformation(structSession& session);
