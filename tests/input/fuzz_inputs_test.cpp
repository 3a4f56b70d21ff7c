// The seed corpora and the kept crashing inputs of the input readers' fuzz harnesses
// (tests/fuzz), run through the harnesses' own entry points, so a fixed crash stays fixed.
#include <gtest/gtest.h>

#include "fuzz/fuzz_entries.h"

namespace {

using Entry = std::string (*)(const uint8_t*, size_t);

struct structHarness {
    const char* name;
    Entry entry;
};

class FuzzInputs : public ::testing::TestWithParam<structHarness> {};

TEST_P(FuzzInputs, EveryKeptInputPasses)
{
    const auto inputs = fuzzentry::storedInputs(OB_SOURCE_DIR, GetParam().name);
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs)
        EXPECT_EQ("", GetParam().entry(reinterpret_cast<const uint8_t*>(input.bytes.data()), input.bytes.size()))
            << input.path;
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzInputs,
                         ::testing::Values(structHarness{"information_file", fuzzentry::runInformationFile},
                                           structHarness{"level_file", fuzzentry::runLevelFile},
                                           structHarness{"audio_reader", fuzzentry::runAudioReader}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
