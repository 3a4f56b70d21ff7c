// The seed corpus and the kept crashing inputs of the command-line parser's fuzz harness
// (tests/fuzz), run through the harness's own entry point, so a fixed crash stays fixed.
#include <gtest/gtest.h>

#include "fuzz/fuzz_entries.h"

namespace {

TEST(FuzzInputs, CommandLine)
{
    const auto inputs = fuzzentry::storedInputs(OB_SOURCE_DIR, "command_line");
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs)
        EXPECT_EQ("", fuzzentry::runCommandLine(reinterpret_cast<const uint8_t*>(input.bytes.data()),
                                                input.bytes.size()))
            << input.path;
}

} // namespace
