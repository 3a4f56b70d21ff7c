// Level-only sessions for the end-to-end tests: consecutive records across hours, written as
// a session directory with one level file per hour, and the expected header block text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/session_writer.h"

namespace testsupport {

// One record as the test writes it.
struct Rec {
    unsigned hour, minute, second, tenth;
    float spl, leq;
    unsigned condition;
    float battery;
};

// Records from hh:mm:ss.t on, consecutive, values from the function.
std::vector<Rec> records(unsigned hour, unsigned minute, unsigned second, unsigned tenth, unsigned count,
                         const std::function<float(unsigned)>& level, unsigned condition = 0, float battery = 7.0F);

// Writes a session directory with one level file per hour that the records touch (C levels are
// the A levels plus cOffset).
void writeSession(const std::string& dir, const std::vector<Rec>& recs, InfoFile info = InfoFile{},
                  float cOffset = 3.0F);

// The 20-line header block of a result file of session "Test Session"-like sessions.
std::string headerBlock(const std::string& title, const std::string& fw, const std::string& tw, unsigned interval,
                        const std::string& leqLength = "Not Applicable");

std::string f1(double v);

} // namespace testsupport
