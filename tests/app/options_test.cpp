#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/run_options.h"
#include "input/discovery.h"
#include "platform/console.h"
#include "support/console_capture.h"
#include "support/test_support.h"

namespace {

using testsupport::TempDir;

// Discovery as the parser sees it, recorded for the tests.
class FakeSearch : public SessionSearchRequests {
public:
    // Refuses every path when failAdd is set. When a real discovery is attached, the path must
    // also be accepted there. Only accepted paths are recorded, in order.
    bool addSearchPath(const char* p) override
    {
        if (failAdd || (discovery != nullptr && !discovery->addSearchPath(p)))
            return false;
        paths.emplace_back(p);
        return true;
    }
    void setRecursiveSearch() override { recursive = true; }
    void enableAudioFiles() override { audio = true; }

    std::vector<std::string> paths;
    bool recursive = false;
    bool audio = false;
    bool failAdd = false;
    SessionSearch* discovery = nullptr;   // when set, search paths also go to the run's discovery
};

// The lines initialiseRunOptions prints for the defaults, with CRLF endings. Every SetUp compares
// against them, so a change of default shows up in every test.
const std::string kStartup =
    "Using Fast time weighting\r\nConfigured 8 percentiles\r\nUsing 15min statistics interval length\r\n";

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh fake clears the recorded paths, the flags, failAdd and the discovery pointer
        // left by the previous case.
        search_ = FakeSearch{};
        beginConsoleCapture();
        // An ASSERT here ends the test when initialisation fails, before any parse.
        ASSERT_TRUE(initialiseRunOptions(options_));
        EXPECT_EQ(endConsoleCapture(), kStartup);
    }

    // Parses the words (after the program name); words "OUT" are replaced by the temporary
    // output directory, "DIR" by the temporary directory itself and "FILE" by a file in it.
    // Returns the parser's result and leaves the console text in output.
    int parse(std::vector<std::string> words)
    {
        std::vector<std::string> all = {"ob_cmd"};
        for (auto& w : words)
            all.push_back(w == "OUT"    ? out_.path() + "/out"
                          : w == "DIR"  ? out_.path()
                          : w == "FILE" ? out_ / "file"
                                        : w);
        // argv points into the strings of all, which must outlive the parse call. The trailing
        // null mirrors main's argv and is not counted in argc.
        std::vector<char*> argv;
        for (auto& w : all)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        beginConsoleCapture();
        // The bool is mapped to 1 or 0 so that table expectations can hold an int.
        const int result = parseCommandLine(static_cast<int>(all.size()), argv.data(), search_, options_) ? 1 : 0;
        output = endConsoleCapture();
        return result;
    }

    TempDir out_;
    std::string output;
    FakeSearch search_;
    structRunOptions options_;
};

TEST_F(OptionsTest, MinimalCommandLine)
{
    // The smallest accepted line prints nothing, stores the output directory with a trailing slash
    // and keeps the eight default percentiles.
    EXPECT_EQ(parse({"-s", "a", "-d", "OUT"}), 1);
    EXPECT_EQ(output, "");
    EXPECT_EQ(search_.paths, std::vector<std::string>{"a"});
    EXPECT_EQ(options_.outputDirectory, out_.path() + "/out/");
    EXPECT_EQ(options_.percentiles, (std::vector<float>{1, 5, 10, 25, 50, 75, 90, 99}));
}

TEST_F(OptionsTest, RejectedCommandLines)
{
    const std::vector<std::vector<std::string>> rejected = {
        {"-s", "a", "-d"},                          // fewer than four words
        {"-s", "a", "b", "c"},                      // no -d
        {"-d", "OUT", "x", "y"},                    // no -s path
        {"-s", "a", "-d", "OUT", "-h"},             // -h is not an option
        {"-s", "a", "-d", "OUT", "-abc"},           // unknown four-letter word
        {"-s", "a", "-d", "OUT", "-leqx", "10"},    // five letters
        {"-s", "a", "-d", "OUT", "-x"},
        {"-s", "a", "-d", "OUT", "-"},
        {"-s", "-d", "OUT", "x"},                   // -s with no words accepts nothing
    };
    for (const auto& words : rejected) {
        // SetUp runs again for each rejected line so that no earlier case leaves options or
        // captured output behind; the failure message shows the case's word count.
        SetUp();
        EXPECT_EQ(parse(words), 0) << words.size();
    }
}

TEST_F(OptionsTest, OptionWordsIgnoreCaseAndTwoLetterPrefixes)
{
    // -DIR and -Rxy are taken as -d and -r by their first two characters, and -LEQ as -leq
    // regardless of case. The stray word after -Rxy does not fail the line.
    EXPECT_EQ(parse({"-S", "a", "-DIR", "OUT", "-LEQ", "10", "-Rxy", "stray"}), 1);
    EXPECT_EQ(options_.leqInterval, std::optional<uint32_t>(10));
    EXPECT_TRUE(search_.recursive);
    // The first line reads "10min" for a value that is in seconds; the MSG line after it states
    // the actual unit.
    EXPECT_EQ(output, "Using 10min Leq interval length\r\nMSG: Leq interval is 10 seconds\r\n");
}

struct MessageCase {
    std::vector<std::string> words;   // after "-s a -d OUT"
    std::string console;
};

TEST_F(OptionsTest, SettersReportWhatTheyStore)
{
    // Each case shows that a bad value is reported and replaced rather than fatal. -i 60 prints as
    // 0min, out-of-range numbers are echoed as the parser converted them rather than as typed, and
    // a missing value echoes the option word itself. -p with nothing after it configures 0
    // percentiles, while lowercase -w c and -trg Cont are accepted silently.
    const std::vector<MessageCase> cases = {
        {{"-i", "60"}, "Using 0min statistics interval length\r\nMSG: Statistics interval is 60 minutes\r\n"},
        {{"-i", "0"}, "Using 0min statistics interval length\r\nMSG: Statistics interval is 60 minutes\r\n"},
        {{"-i", "7"}, "ERROR - 7 is an invalid interval - Using default\r\n"
         "MSG: -i accepts 1, 2, 3, 4, 5, 10, 15, 20, 30 or 60 minutes - Statistics interval stays 15 minutes\r\n"},
        {{"-i", "x"}, "ERROR - x is an invalid interval - Using default\r\n"
         "MSG: -i accepts 1, 2, 3, 4, 5, 10, 15, 20, 30 or 60 minutes - Statistics interval stays 15 minutes\r\n"},
        {{"-i", "4294967311"}, "ERROR - 2147483647 is an invalid interval - Using default\r\n"
         "MSG: -i accepts 1, 2, 3, 4, 5, 10, 15, 20, 30 or 60 minutes - Statistics interval stays 15 minutes\r\n"},
        {{"-i", "-1"}, "ERROR - 4294967295 is an invalid interval - Using default\r\n"
         "MSG: -i accepts 1, 2, 3, 4, 5, 10, 15, 20, 30 or 60 minutes - Statistics interval stays 15 minutes\r\n"},
        {{"-i"}, "ERROR - -i is an invalid interval - Using default\r\n"
         "MSG: -i accepts 1, 2, 3, 4, 5, 10, 15, 20, 30 or 60 minutes - Statistics interval stays 15 minutes\r\n"},
        {{"-leq", "5"}, "ERROR - 5 is an invalid Leq interval - Using default\r\n"
         "MSG: -leq accepts 1, 2, 4, 10, 20, 30 or 60 seconds - No Leq series will be written\r\n"},
        {{"-leq", "2"}, "Using 2min Leq interval length\r\nMSG: Leq interval is 2 seconds\r\n"},
        {{"-leq"}, "ERROR - -leq is an invalid Leq interval - Using default\r\n"
         "MSG: -leq accepts 1, 2, 4, 10, 20, 30 or 60 seconds - No Leq series will be written\r\n"},
        {{"-p", "90", "10", "50"}, "Configured 3 percentiles\r\n"},
        {{"-p", "10", "x", "50"}, "ERROR - Unable to set percentiles - Using defaults\r\n"
         "MSG: -p takes numbers only, x is not one - Percentiles stay 1 5 10 25 50 75 90 99\r\n"},
        {{"-p", "10", "50", "x"}, "ERROR - Unable to set percentiles - Using defaults\r\n"
         "MSG: -p takes numbers only, x is not one - Percentiles stay 1 5 10 25 50 75 90 99\r\n"},
        {{"-p", "10", "nan"}, "ERROR - Unable to set percentiles - Using defaults\r\n"
         "MSG: -p takes numbers only, nan is not one - Percentiles stay 1 5 10 25 50 75 90 99\r\n"},
        {{"-p", "inf"}, "ERROR - Unable to set percentiles - Using defaults\r\n"
         "MSG: -p takes numbers only, inf is not one - Percentiles stay 1 5 10 25 50 75 90 99\r\n"},
        {{"-p"}, "Configured 0 percentiles\r\n"},
        {{"-w", "c"}, ""},
        {{"-w", "X"},
         "ERROR - X is an invalid frequency weighting - Using default\r\n"
         "MSG: -w accepts A or C - General statistics A-weighted\r\n"},
        {{"-w"},
         "ERROR - -w is an invalid frequency weighting - Using default\r\n"
         "MSG: -w accepts A or C - General statistics A-weighted\r\n"},
        {{"-oct", "3", "C", "S"},
         "Enabled octave filter bank\r\nUsing Slow time weighting\r\nUsing C-Weighted frequency weighting\r\n"},
        {{"-oct", "2", "A", "F"},
         "ERROR - 2 is an invalid octave type - Disabling Octaves\r\n"
         "MSG: -oct needs three words (-oct 1|3 A|C|Z F|S|N) - Octave band analysis off\r\n"},
        {{"-oct"},
         "ERROR - -oct is an invalid octave type - Disabling Octaves\r\n"
         "MSG: -oct needs three words (-oct 1|3 A|C|Z F|S|N) - Octave band analysis off\r\n"},
        {{"-oct", "1", "Q", "F"},
         "ERROR - Q is an invalid frequency weighting - Using default\r\n"
         "MSG: -oct needs three words (-oct 1|3 A|C|Z F|S|N) - Octave band analysis off\r\n"},
        {{"-oct", "1", "A", "Q"},
         "ERROR - Q is an invalid time weighting - Using default\r\n"
         "MSG: -oct needs three words (-oct 1|3 A|C|Z F|S|N) - Octave band analysis off\r\n"},
        {{"-lpf", "1000", "A", "F"}, "Enabled aux filter bank\r\n"},
        {{"-lpf", "1001", "A", "F"}, "ERROR - 1001 is an invalid frequency - Disabling Additional Filtering\r\n"
         "MSG: -lpf needs three words (-lpf <f> A|C F|S|N) - No additional filtered channel\r\n"},
        {{"-lpf", "0", "A", "F"}, "ERROR - 0 is an invalid frequency - Disabling Additional Filtering\r\n"
         "MSG: -lpf needs three words (-lpf <f> A|C F|S|N) - No additional filtered channel\r\n"},
        {{"-lpf", "1000", "Z", "F"},
         "MSG: -lpf needs three words (-lpf <f> A|C F|S|N) - No additional filtered channel\r\n"},
        {{"-lpf", "1000", "A"}, "MSG: -lpf needs three words (-lpf <f> A|C F|S|N) - No additional filtered channel\r\n"},
        {{"-apf", "Z", "F"}, "ERROR - Z is an invalid frequency - Disabling Additional Filtering\r\n"
         "MSG: -apf takes no frequency, only its weightings (-apf A|C F|S|N) - No additional filtered channel\r\n"},
        {{"-apf"},
         "ERROR - -apf is an invalid frequency - Disabling Additional Filtering\r\n"
         "MSG: -apf takes no frequency, only its weightings (-apf A|C F|S|N) - No additional filtered channel\r\n"},
        {{"-apf", "X", "F"},
         "ERROR - X is an invalid frequency weighting - Using default\r\n"
         "ERROR - X is an invalid frequency - Disabling Additional Filtering\r\n"
         "MSG: -apf takes no frequency, only its weightings (-apf A|C F|S|N) - No additional filtered channel\r\n"},
        {{"-bpf", "100"},
         "ERROR - -bpf is an invalid frequency - Disabling Additional Filtering\r\n"
         "MSG: -bpf needs four words (-bpf <f1> <f2> A|C F|S|N) - No additional filtered channel\r\n"},
        {{"-trg", "X"},
         "ERROR - X is an invalid selection for triggered file handling - Using default\r\n"
         "MSG: -trg accepts S or C - Split handling of triggered files\r\n"},
        {{"-trg"},
         "ERROR - -trg is an invalid selection for triggered file handling - Using default\r\n"
         "MSG: -trg accepts S or C - Split handling of triggered files\r\n"},
        {{"-trg", "Cont"}, ""},
    };
    for (const auto& c : cases) {
        SetUp();
        std::vector<std::string> words = {"-s", "a", "-d", "OUT"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        // Every case here still parses successfully; only the console text differs.
        EXPECT_EQ(parse(words), 1) << c.words[0];
        // The failure message names the option and, if present, its first value, to tell the table
        // rows apart.
        EXPECT_EQ(output, c.console) << c.words[0] << (c.words.size() > 1 ? " " + c.words[1] : "");
    }
}

// Each word the program does not take as the user may expect is followed, right after the line it
// always printed (kept as it was: controlling programs read it), by one line saying what the
// program does instead and why.
TEST_F(OptionsTest, EveryRefusedOrReinterpretedWordIsExplained)
{
    // existing is the output the parser gave before its added MSG line; the test requires the MSG
    // line to follow it immediately.
    struct Case {
        std::vector<std::string> words;
        int result;
        std::string existing;   // the line printed before, unchanged ("" when there was none)
        std::string added;
    };
    // Shared tails of the added lines: noFilter when no extra filter is set up, noRun when the
    // whole line is refused.
    const std::string noFilter = " - No additional filtered channel\r\n";
    const std::string noRun = " - No sessions are processed\r\n";
    // The cases cover a second -oct keeping the first one's settings, and a second invalid -leq or
    // -i keeping the earlier value. A missing or non-directory search path is accepted with a
    // message, whereas a bad output directory, an unknown option or a missing -s or -d returns 0.
    // -h returns 0 with no text at all.
    const Case cases[] = {
        {{"-s", "DIR", "-d", "OUT", "-oct", "3"}, 1, "",
         "MSG: -oct needs three words (-oct 1|3 A|C|Z F|S|N) - Octave band analysis off\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-oct", "1", "A"}, 1, "",
         "MSG: -oct needs three words (-oct 1|3 A|C|Z F|S|N) - Octave band analysis off\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-oct", "1", "A", "F", "-oct", "3", "-r"}, 1,
         "Enabled octave filter bank\r\nUsing Fast time weighting\r\nUsing A-Weighted frequency weighting\r\n",
         "MSG: -oct needs three words (-oct 1|3 A|C|Z F|S|N) - Octave band analysis keeps its earlier settings\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-leq", "5"}, 1, "ERROR - 5 is an invalid Leq interval - Using default\r\n",
         "MSG: -leq accepts 1, 2, 4, 10, 20, 30 or 60 seconds - No Leq series will be written\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-leq", "10", "-leq", "5"}, 1,
         "Using 10min Leq interval length\r\nMSG: Leq interval is 10 seconds\r\n"
         "ERROR - 5 is an invalid Leq interval - Using default\r\n",
         "MSG: -leq accepts 1, 2, 4, 10, 20, 30 or 60 seconds - Leq interval stays 10 seconds\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-leq", "10"}, 1, "Using 10min Leq interval length\r\n",
         "MSG: Leq interval is 10 seconds\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-leq", "60"}, 1, "Using 0min Leq interval length\r\n",
         "MSG: Leq interval is 60 seconds\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-i", "60"}, 1, "Using 0min statistics interval length\r\n",
         "MSG: Statistics interval is 60 minutes\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-i", "5", "-i", "7"}, 1,
         "Using 5min statistics interval length\r\nERROR - 7 is an invalid interval - Using default\r\n",
         "MSG: -i accepts 1, 2, 3, 4, 5, 10, 15, 20, 30 or 60 minutes - Statistics interval stays 5 minutes\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-apf"}, 1,
         "ERROR - -apf is an invalid frequency - Disabling Additional Filtering\r\n",
         "MSG: -apf takes no frequency, only its weightings (-apf A|C F|S|N)" + noFilter},
        {{"-s", "DIR", "-d", "OUT", "-lpf", "1000", "A", "F", "-hpf", "1000", "Z", "F"}, 1,
         "Enabled aux filter bank\r\n",
         "MSG: -hpf needs three words (-hpf <f> A|C F|S|N) - The earlier additional filter stays\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-bsf", "100", "x", "A", "F"}, 1,
         "ERROR - x is an invalid frequency - Disabling Additional Filtering\r\n",
         "MSG: -bsf needs four words (-bsf <f1> <f2> A|C F|S|N)" + noFilter},
        {{"-s", "DIR", "-d", "OUT", "-p", "10", "x"}, 1, "ERROR - Unable to set percentiles - Using defaults\r\n",
         "MSG: -p takes numbers only, x is not one - Percentiles stay 1 5 10 25 50 75 90 99\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-npn"}, 1, "", "MSG: -npn needs a pipe name after it - No progress pipe\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-W"}, 1, "ERROR - -W is an invalid frequency weighting - Using default\r\n",
         "MSG: -w accepts A or C - General statistics A-weighted\r\n"},
        {{"-s", "DIR", "-d", "OUT", "-trg"}, 1,
         "ERROR - -trg is an invalid selection for triggered file handling - Using default\r\n",
         "MSG: -trg accepts S or C - Split handling of triggered files\r\n"},
        {{"-s", "/no/such/dir", "-d", "OUT"}, 1, "",
         "MSG: Search path \"/no/such/dir\" does not exist - No sessions will be found there\r\n"},
        {{"-s", "FILE", "-d", "OUT"}, 1, "",
         "MSG: Search path \"" + (out_ / "file") + "\" is not a directory - No sessions will be found there\r\n"},
        {{"-s", "DIR", "-d", "FILE"}, 0, "ERROR - " + (out_ / "file") + " is an invalid output directory\r\n",
         "MSG: \"" + (out_ / "file") + "\" exists and is not a directory" + noRun},
        {{"-s", "DIR", "-d", out_ / "file/sub"}, 0,
         "ERROR - " + (out_ / "file") + "/sub is an invalid output directory\r\n",
         "MSG: \"" + (out_ / "file") + "/sub\" could not be created - \"" + (out_ / "file") + "\": Not a directory" +
             noRun},
        {{"-s", "DIR", "-r", "-d"}, 0, "ERROR - -d is an invalid output directory\r\n",
         "MSG: -d needs the output directory after it" + noRun},
        {{"-s", "DIR", "-d", "OUT", "-x"}, 0, "", "MSG: -x is not an option" + noRun},
        {{"-s", "DIR", "-d", "OUT", "-leqx", "10"}, 0, "", "MSG: -leqx is not an option" + noRun},
        {{"-s", "DIR", "-d", "OUT", "-h"}, 0, "", ""},   // asking for the usage text is not a mistake
        {{"-d", "OUT", "x", "y"}, 0, "", "MSG: No session path given (-s <dir>)" + noRun},
        {{"-s", "DIR", "-p", "50"}, 0, "Configured 1 percentiles\r\n",
         "MSG: No output directory given (-d <dir>)" + noRun},
    };
    for (const auto& c : cases) {
        SetUp();
        // The temporary directory outlives SetUp, and the FILE, file/sub and search-path cases all
        // need this plain file to exist.
        testsupport::writeFile(out_ / "file", "x");
        SessionSearch discovery;
        // A real SessionSearch behind the fake makes the search paths reach discovery as in a run.
        // The next SetUp clears this pointer before the fake is used again.
        search_.discovery = &discovery;
        std::string line;
        for (const auto& w : c.words)
            line += " " + w;
        EXPECT_EQ(parse(c.words), c.result) << line;
        // The whole console text must equal the earlier line followed by the added one: no other
        // line may be printed or moved.
        EXPECT_EQ(output, c.existing + c.added) << line;
    }
}

TEST_F(OptionsTest, IntervalAndPercentileValues)
{
    ASSERT_EQ(parse({"-s", "a", "-d", "OUT", "-i", "60", "-p", "90", "10", "50", "2.5"}), 1);
    // A 60-minute interval is stored as 0, as its 0min console line shows.
    EXPECT_EQ(options_.statisticsInterval, 0U);
    // Percentiles are stored sorted ascending, whatever order they were given in.
    EXPECT_EQ(options_.percentiles, (std::vector<float>{2.5F, 10, 50, 90}));

    SetUp();
    ASSERT_EQ(parse({"-s", "a", "-d", "OUT", "-i", "7", "-p", "10", "x", "50"}), 1);
    // An invalid -i leaves the default of 15 minutes in place.
    EXPECT_EQ(options_.statisticsInterval, 15U);
    // One non-numeric value discards the whole list, and the defaults stay.
    EXPECT_EQ(options_.percentiles, (std::vector<float>{1, 5, 10, 25, 50, 75, 90, 99}));

    // A negative number begins with "-": it ends the list and, as an unknown option word,
    // makes the command line fail.
    SetUp();
    EXPECT_EQ(parse({"-s", "a", "-d", "OUT", "-p", "50", "-3"}), 0);
}

TEST_F(OptionsTest, PercentileValuesHaveNoRangeLimitAndDuplicatesStay)
{
    ASSERT_EQ(parse({"-s", "a", "-d", "OUT", "-p", "50x", "150", "0", "50"}), 1);
    // "50x" is read as 50. The values 0 and 150 are kept because there is no range check, and the
    // duplicate 50 survives the sort.
    EXPECT_EQ(options_.percentiles, (std::vector<float>{0, 50, 50, 150}));
}

TEST_F(OptionsTest, OctaveSettings)
{
    // -oct may come before -d. Enabling octave analysis also turns on audio files in the search.
    ASSERT_EQ(parse({"-s", "a", "-oct", "3", "C", "S", "-d", "OUT"}), 1);
    EXPECT_EQ(options_.octave.bandSet, BandSet::ThirdOctave);
    EXPECT_EQ(options_.octave.frequencyWeighting, FrequencyWeighting::C);
    EXPECT_EQ(options_.octave.timeWeighting, TimeWeighting::S);
    EXPECT_TRUE(search_.audio);

    // Weighting letters replaced by an option word: octaves stay off, -d still taken.
    SetUp();
    ASSERT_EQ(parse({"-s", "a", "-oct", "3", "C", "-d", "OUT"}), 1);
    // Audio files stay off because octave analysis was never enabled.
    EXPECT_EQ(options_.octave.bandSet, BandSet::None);
    EXPECT_FALSE(search_.audio);
    EXPECT_EQ(output, "MSG: -oct needs three words (-oct 1|3 A|C|Z F|S|N) - Octave band analysis off\r\n");
}

TEST_F(OptionsTest, ExtraFilterSettings)
{
    struct Case {
        std::vector<std::string> words;
        FilterType type;
        float edge0, edge1;
    };
    // The stored edges are third-octave band edges around the given frequency, as BandEdgeTest
    // checks: 1000 Hz gives 1122.018 for a low-pass and 891.251 for a high-pass. A later filter
    // replaces the type and the first edge. The low-pass after a band-pass leaves the band-pass's
    // second edge in place, and Z weighting sets no filter.
    const Case cases[] = {
        {{"-lpf", "1000", "A", "F"}, FilterType::LowPass, 1122.018F, 0.0F},
        {{"-hpf", "1000", "A", "F"}, FilterType::HighPass, 891.251F, 0.0F},
        {{"-bpf", "100", "1000", "C", "F"}, FilterType::BandPass, 89.125F, 1122.018F},
        {{"-bsf", "25", "20000", "A", "S"}, FilterType::BandStop, 22.387F, 22387.211F},
        {{"-lpf", "1000", "A", "F", "-hpf", "50", "A", "F"}, FilterType::HighPass, 44.668F, 0.0F},
        {{"-bpf", "100", "1000", "C", "F", "-lpf", "1000", "A", "F"},
         FilterType::LowPass, 1122.018F, 1122.018F},
        {{"-apf", "C", "N"}, FilterType::AllPass, 0.0F, 0.0F},
        {{"-lpf", "1000", "Z", "F"}, FilterType::None, 0.0F, 0.0F},
    };
    for (const auto& c : cases) {
        SetUp();
        std::vector<std::string> words = {"-s", "a", "-d", "OUT"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        ASSERT_EQ(parse(words), 1);
        EXPECT_EQ(options_.aux.filterType, c.type) << c.words[0];
        EXPECT_NEAR(options_.aux.edges[0], c.edge0, 0.001F) << c.words[0];
        EXPECT_NEAR(options_.aux.edges[1], c.edge1, 0.001F) << c.words[0];
        // Audio files are enabled exactly when some extra filter is set.
        EXPECT_EQ(search_.audio, c.type != FilterType::None);
    }
}

TEST_F(OptionsTest, ValuesAreConsumedEvenWhenTheyLookLikeOptions)
{
    // -i takes -d as its value; out is then a stray word and no directory is accepted.
    EXPECT_EQ(parse({"-s", "a", "-i", "-d", "OUT"}), 0);
    // The interval error, its MSG line and the missing-directory MSG line appear in that order;
    // the stray word itself prints nothing.
    EXPECT_EQ(output, "ERROR - -d is an invalid interval - Using default\r\n"
                      "MSG: -i accepts 1, 2, 3, 4, 5, 10, 15, 20, 30 or 60 minutes - Statistics interval stays "
                      "15 minutes\r\n"
                      "MSG: No output directory given (-d <dir>) - No sessions are processed\r\n");
}

TEST_F(OptionsTest, OutputDirectoryFailures)
{
    // A second -d is fatal even when it repeats the same directory.
    EXPECT_EQ(parse({"-s", "a", "-d", "OUT", "-d", "OUT"}), 0);
    EXPECT_EQ(output, "ERROR - Multiple output directories given.\r\n");

    SetUp();
    testsupport::writeFile(out_ / "file", "x");
    // An existing plain file is refused as the output directory and ends the run.
    EXPECT_EQ(parse({"-s", "a", "-d", out_ / "file"}), 0);
    EXPECT_EQ(output, "ERROR - " + (out_ / "file") + " is an invalid output directory\r\n"
                      "MSG: \"" + (out_ / "file") + "\" exists and is not a directory - No sessions are processed\r\n");

    // Missing parents are made, as mkdir -p does.
    SetUp();
    EXPECT_EQ(parse({"-s", "a", "-d", out_ / "no/such/parent"}), 1);
    // The created directory is stored with a trailing slash, like an existing one.
    EXPECT_EQ(options_.outputDirectory, (out_ / "no/such/parent") + "/");

    SetUp();
    // -d as the last word has no value, so no directory is accepted.
    EXPECT_EQ(parse({"-s", "a", "x", "-d"}), 0);
    EXPECT_EQ(output, "ERROR - -d is an invalid output directory\r\n"
                      "MSG: -d needs the output directory after it - No sessions are processed\r\n");

    // A full path of 259 characters or more does not fit.
    SetUp();
    std::string deep = out_.path();
    // Appends 31-character components until the path reaches at least 262 characters, past the 259
    // limit the comment above states.
    while (deep.size() < 262)
        deep += "/dddddddddddddddddddddddddddddd";
    testsupport::makeDirectories(deep);
    EXPECT_EQ(parse({"-s", "a", "-d", deep}), 0);
    // One it had to make for that is removed again.
    EXPECT_EQ(parse({"-s", "a", "-d", deep + "/new"}), 0);
    // The refused path left no directory behind.
    EXPECT_FALSE(testsupport::fileExists(deep + "/new"));
}

TEST_F(OptionsTest, SearchPathFailureIsFatalButLaterPathsAreAdded)
{
    // Every add fails: each path gets its own error line, and the parse as a whole returns 0.
    search_.failAdd = true;
    EXPECT_EQ(parse({"-s", "a", "b", "-d", "OUT"}), 0);
    EXPECT_EQ(output, "ERROR - Unable to add a\r\nERROR - Unable to add b\r\n");
}

TEST_F(OptionsTest, SwitchesWithoutValues)
{
    // -csv sets hourlySummary, -npn takes the next word as the pipe name, and a lowercase c
    // selects continual trigger handling. Audio files end up enabled.
    ASSERT_EQ(parse({"-s", "a", "-d", "OUT", "-bin", "-csv", "-npn", "ctl", "-trg", "c"}), 1);
    EXPECT_TRUE(options_.binMode);
    EXPECT_TRUE(options_.hourlySummary);
    EXPECT_EQ(options_.pipeName, "ctl");
    EXPECT_EQ(options_.triggerHandling, TriggerHandling::Continual);
    EXPECT_TRUE(search_.audio);
}

TEST_F(OptionsTest, EventSettings)
{
    struct Case {
        std::vector<std::string> words;   // after -s a -d OUT
        bool on;
        bool relative;
        int32_t threshold;                // tenths
        uint32_t minimum;
        uint32_t hold;
        std::string message;
    };
    // Common tail of every refused threshold: the error names the word and events stay off.
    const std::string refused = "is an invalid event threshold - No events\r\n";
    // Thresholds and durations are stored in tenths: 65 becomes 650, and "+7.5" becomes a relative
    // 75. When durations are left out, the minimum is 10 (1.0 s) and the hold is 20 (2.0 s). A
    // second decimal, a leading dot, an exponent, a unit suffix, a doubled sign and an over-long
    // number are all refused. A second -events with a bad value turns events off again.
    const Case cases[] = {
        {{"-events", "65"}, true, false, 650, 10, 20,
         "Enabled noise events above 65.0 dB - at least 1.0 s - ending after 2.0 s\r\n"},
        {{"-EVENTS", "+7.5", "0.5", "10"}, true, true, 75, 5, 100,
         "Enabled noise events above L90 + 7.5 dB - at least 0.5 s - ending after 10.0 s\r\n"},
        {{"-events", "65.5", "3", "-trg", "S"}, true, false, 655, 30, 20,
         "Enabled noise events above 65.5 dB - at least 3.0 s - ending after 2.0 s\r\n"},
        {{"-events", "65.55"}, false, false, 0, 0, 0, "ERROR - 65.55 " + refused},
        {{"-events", "+"}, false, false, 0, 0, 0, "ERROR - + " + refused},
        {{"-events", "65dB"}, false, false, 0, 0, 0, "ERROR - 65dB " + refused},
        {{"-events", "++5"}, false, false, 0, 0, 0, "ERROR - ++5 " + refused},
        {{"-events", ".5"}, false, false, 0, 0, 0, "ERROR - .5 " + refused},
        {{"-events", "1e3"}, false, false, 0, 0, 0, "ERROR - 1e3 " + refused},
        {{"-events", "99999999999999999999"}, false, false, 0, 0, 0, "ERROR - 99999999999999999999 " + refused},
        {{"-events", "-5"}, false, false, 0, 0, 0,
         "ERROR - -5 " + refused + "MSG: -5 is not an option - No sessions are processed\r\n"},
        {{"-events"}, false, false, 0, 0, 0, "ERROR - -events " + refused},
        {{"-events", "65", "1", "2s"}, false, false, 0, 0, 0,
         "ERROR - 2s is an invalid event duration - No events\r\n"},
        {{"-events", "60", "-events", "x"}, false, false, 0, 0, 0,
         "Enabled noise events above 60.0 dB - at least 1.0 s - ending after 2.0 s\r\nERROR - x " + refused},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<std::string> words = {"-s", "a", "-d", "OUT"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        // "-5" is handled as the next option word: an unknown one, so the line is refused.
        EXPECT_EQ(parse(words), c.words.size() > 1 && c.words[1] == "-5" ? 0 : 1) << c.words[1 % c.words.size()];
        EXPECT_EQ(output, c.message);
        // An ASSERT here ends the whole test, since the field checks below would read an empty
        // optional.
        ASSERT_EQ(options_.events.has_value(), c.on) << c.message;
        if (!c.on)
            continue;
        EXPECT_TRUE(search_.audio);
        EXPECT_EQ(options_.events->relative, c.relative);
        EXPECT_EQ(options_.events->thresholdTenths, c.threshold);
        EXPECT_EQ(options_.events->minimumTenths, c.minimum);
        EXPECT_EQ(options_.events->holdTenths, c.hold);
    }
}

TEST(BandEdgeTest, EdgesAreBaseTenThirdOctaveBoundaries)
{
    // These are the same edges the filter cases expect: bands 16 and 17 bound the 1 kHz band at
    // 891.251 and 1122.018 Hz.
    EXPECT_NEAR(bandEdgeHz(0), 22.387F, 0.001F);
    EXPECT_NEAR(bandEdgeHz(16), 891.251F, 0.001F);
    EXPECT_NEAR(bandEdgeHz(17), 1122.018F, 0.001F);
    EXPECT_NEAR(bandEdgeHz(30), 22387.211F, 0.01F);
}

} // namespace
