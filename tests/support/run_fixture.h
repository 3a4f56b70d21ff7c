// A test that runs the built program on sessions it writes below its own temporary directory:
// sessions in <tmp>/sessions, results in <tmp>/<out>.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace testsupport {

class ProgramRunTest : public ::testing::Test {
protected:
    // ob_cmd -s <tmp>/sessions -d <tmp>/<outName> followed by the extra words.
    RunResult run(const std::vector<std::string>& extra, const std::string& outName = "out") const
    {
        std::vector<std::string> args = {"-s", dir_.path() + "/sessions", "-d", out(outName)};
        args.insert(args.end(), extra.begin(), extra.end());
        return runProgram(OB_CMD_PATH, args);
    }
    std::string session(const std::string& name) const { return dir_.path() + "/sessions/" + name; }
    std::string out(const std::string& outName = "out") const { return dir_.path() + "/" + outName; }

    TempDir dir_;
};

} // namespace testsupport
