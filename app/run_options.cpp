#include "app/run_options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/console.h"
#include "platform/files.h"
#include "sonalib/fweight.h"
#include "sonalib/tweight.h"

structRunOptions gRunOptions;

namespace {

structDiscoveryHooks gHooks;

constexpr double kVersion = 3.5;
constexpr size_t kMaxOutputPathChars = 258;   // the full path must stay below 259 characters
const float kDefaultPercentiles[] = {1, 5, 10, 25, 50, 75, 90, 99};
const char* const kMissingWord = "(null)";

bool isOptionWord(const char* word)
{
    return word != nullptr && word[0] == '-';
}

// strtol, clamped to the 32-bit range the original's long had, then taken as unsigned:
// -i 4294967311 must not wrap around to 15. Returns false when no digit could be read.
bool readWholeNumber(const char* word, unsigned& value)
{
    if (word == nullptr)
        return false;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(word, &end, 10);
    if (end == word)
        return false;
    if (n > INT32_MAX)
        n = INT32_MAX;
    if (n < INT32_MIN)
        n = INT32_MIN;
    value = static_cast<unsigned>(static_cast<int32_t>(n));
    return true;
}

const char* shown(const char* word)
{
    return word != nullptr ? word : kMissingWord;
}

// The parser's walk over the words, one index.
class CommandLine {
public:
    CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {}

    int parse();

private:
    const char* word(int i) const { return i < argc_ ? argv_[i] : nullptr; }
    void parseSearchPaths();
    void parsePercentiles();
    void parseInterval(bool leq);
    void parseGeneralWeighting();
    void parseOutputDirectory();
    void parseOctave();
    void parseAuxFilter(unsigned type, unsigned frequencyWords);
    void parseTrigger();

    int argc_;
    char** argv_;
    int i_ = 1;                 // the current word
    bool ok_ = true;            // cleared by a fatal error
    bool pathAccepted_ = false;
    bool directoryAccepted_ = false;
};

int CommandLine::parse()
{
    if (argc_ - 1 < 4)
        return 0;
    for (i_ = 1; i_ < argc_; ++i_) {
        const char* w = argv_[i_];
        if (!isOptionWord(w))
            continue;   // a stray word
        if (!ok_)
            return 0;
        const size_t length = std::strlen(w);
        if (length != 2 && length != 4)
            return 0;
        auto is2 = [&](const char* name) { return strncasecmp(w, name, 2) == 0; };
        auto is4 = [&](const char* name) { return length == 4 && strncasecmp(w, name, 4) == 0; };
        if (is2("-s")) {
            parseSearchPaths();
        } else if (is2("-p")) {
            parsePercentiles();
        } else if (is2("-i")) {
            parseInterval(false);
        } else if (is4("-npn")) {
            ++i_;
            if (word(i_) != nullptr)
                gRunOptions.pipeName = word(i_);
        } else if (is4("-bin")) {
            setBinMode();
            gHooks.enableAudioFiles();
        } else if (is4("-csv")) {
            setHourlySummary();
            gHooks.enableAudioFiles();
        } else if (is2("-w")) {
            parseGeneralWeighting();
        } else if (is4("-leq")) {
            parseInterval(true);
        } else if (is2("-d")) {
            parseOutputDirectory();
        } else if (is2("-r")) {
            gHooks.setRecursiveSearch();
        } else if (is4("-oct")) {
            parseOctave();
        } else if (is4("-lpf")) {
            parseAuxFilter(1, 1);
        } else if (is4("-hpf")) {
            parseAuxFilter(2, 1);
        } else if (is4("-bpf")) {
            parseAuxFilter(3, 2);
        } else if (is4("-bsf")) {
            parseAuxFilter(4, 2);
        } else if (is4("-apf")) {
            parseAuxFilter(6, 0);
        } else if (is4("-trg")) {
            parseTrigger();
        } else {
            ok_ = false;   // unknown option, "-h" included
        }
    }
    return ok_ && pathAccepted_ && directoryAccepted_ ? 1 : 0;
}

void CommandLine::parseSearchPaths()
{
    while (word(i_ + 1) != nullptr && !isOptionWord(word(i_ + 1))) {
        ++i_;
        if (gHooks.addSearchPath(word(i_)) == 0) {
            consolePrint("ERROR - Unable to add %s\r\n", word(i_));
            ok_ = false;   // the remaining paths are still added
        } else {
            pathAccepted_ = true;
        }
    }
}

void CommandLine::parsePercentiles()
{
    int count = 0;
    while (word(i_ + 1 + count) != nullptr && !isOptionWord(word(i_ + 1 + count)))
        ++count;
    std::vector<float> values;
    values.reserve(static_cast<size_t>(count));
    bool valid = true;
    for (int k = 0; k < count; ++k) {
        ++i_;
        char* end = nullptr;
        const double v = std::strtod(word(i_), &end);
        // Not-a-number or infinite percentiles cannot be ordered or printed as a level name.
        if (end == word(i_) || !std::isfinite(v) || std::fabs(v) > 3.4e38) {
            valid = false;
            break;   // the words after it are skipped as stray words
        }
        values.push_back(static_cast<float>(v));
    }
    if (!valid) {
        consolePrint("ERROR - Unable to set percentiles - Using defaults\r\n");
        return;
    }
    if (setPercentileList(values.data(), static_cast<unsigned>(values.size())) == 0)
        ok_ = false;
}

void CommandLine::parseInterval(bool leq)
{
    ++i_;
    const char* w = word(i_);
    unsigned n = 0;
    if (!readWholeNumber(w, n)) {
        consolePrint(leq ? "ERROR - %s is an invalid Leq interval - Using default\r\n"
                         : "ERROR - %s is an invalid interval - Using default\r\n",
                     shown(w));
        return;
    }
    const int accepted = leq ? setLeqInterval(n) : setStatisticsInterval(n);
    if (accepted == 0)
        consolePrint(leq ? "ERROR - %u is an invalid Leq interval - Using default\r\n"
                         : "ERROR - %u is an invalid interval - Using default\r\n",
                     n);
}

void CommandLine::parseGeneralWeighting()
{
    ++i_;
    const char* w = word(i_);
    if (w != nullptr && strcasecmp(w, "A") == 0) {
        setGeneralWeighting(1);
    } else if (w != nullptr && strcasecmp(w, "C") == 0) {
        setGeneralWeighting(2);
    } else {
        consolePrint("ERROR - %s is an invalid frequency weighting - Using default\r\n", shown(w));
        setGeneralWeighting(1);
    }
}

void CommandLine::parseOutputDirectory()
{
    ++i_;
    const char* w = word(i_);
    if (directoryAccepted_) {
        consolePrint("ERROR - Multiple output directories given.\r\n");
        ok_ = false;
        return;
    }
    if (w == nullptr || createOutputDirectory(w) == 0) {
        consolePrint("ERROR - %s is an invalid output directory\r\n", shown(w));
        ok_ = false;
        return;
    }
    directoryAccepted_ = true;
}

void CommandLine::parseOctave()
{
    const char* typeWord = word(i_ + 1);
    unsigned type = 0;
    if (!readWholeNumber(typeWord, type) || (type != 1 && type != 3)) {
        consolePrint("ERROR - %s is an invalid octave type - Disabling Octaves\r\n", shown(typeWord));
        return;   // the type word is handled like any other word
    }
    ++i_;
    const char* fw = word(i_ + 1);
    if (fw == nullptr || isOptionWord(fw))
        return;
    ++i_;
    unsigned frequencyCode = 1;
    if (parseFrequencyWeighting(fw, frequencyCode) == 0)
        return;
    const char* tw = word(i_ + 1);
    if (tw == nullptr || isOptionWord(tw))
        return;
    ++i_;
    unsigned timeCode = 2;
    if (parseTimeWeighting(tw, timeCode) == 0)
        return;
    setOctaveType(type);
    setOctaveTimeWeighting(timeCode);
    setOctaveFrequencyWeighting(frequencyCode);
    gHooks.enableAudioFiles();
}

void CommandLine::parseAuxFilter(unsigned type, unsigned frequencyWords)
{
    float edges[2] = {0.0F, 0.0F};
    unsigned indexes[2] = {0, 0};
    for (unsigned k = 0; k < frequencyWords; ++k) {
        const char* fw = word(i_ + 1);
        unsigned n = 0;
        // -lpf takes the upper edge of its band, -hpf the lower; -bpf/-bsf the lower edge of the
        // first band and the upper edge of the second.
        const unsigned which = type == 1 ? 1U : (type == 2 ? 0U : k);
        if (!readWholeNumber(fw, n) || lookUpBandFrequency(static_cast<int32_t>(n), which, edges[k], indexes[k]) == 0) {
            consolePrint("ERROR - %s is an invalid frequency - Disabling Additional Filtering\r\n", shown(fw));
            return;   // the word is handled like any other word
        }
        ++i_;
    }
    const char* fw = word(i_ + 1);
    unsigned frequencyCode = 1;
    bool weightingOk = fw != nullptr && !isOptionWord(fw);
    if (weightingOk) {
        ++i_;
        weightingOk = parseFrequencyWeighting(fw, frequencyCode) != 0 && frequencyCode != 0;
    }
    if (!weightingOk) {
        if (type == 6)
            consolePrint("ERROR - %s is an invalid frequency - Disabling Additional Filtering\r\n", shown(fw));
        return;
    }
    const char* tw = word(i_ + 1);
    if (tw == nullptr || isOptionWord(tw))
        return;
    ++i_;
    unsigned timeCode = 2;
    if (parseTimeWeighting(tw, timeCode) == 0)
        return;
    setAuxFilter(type, edges, indexes, frequencyCode, timeCode);
    gHooks.enableAudioFiles();
}

void CommandLine::parseTrigger()
{
    const char* w = word(i_ + 1);
    if (w != nullptr && (w[0] == 'C' || w[0] == 'c')) {
        ++i_;
        setTriggerHandling(1);
    } else if (w != nullptr && (w[0] == 'S' || w[0] == 's')) {
        ++i_;
        setTriggerHandling(0);
    } else {
        consolePrint("ERROR - %s is an invalid selection for triggered file handling - Using default\r\n", shown(w));
        // A word that begins with "-" is handled as the next option; any other is consumed.
        if (w != nullptr && !isOptionWord(w))
            ++i_;
        setTriggerHandling(0);
    }
}

} // namespace

const unsigned kNominalBandFrequencies[kNominalBandCount] = {25,   31,   40,   50,   63,   80,    100,   125,
                                                             160,  200,  250,  316,  400,  500,   630,   800,
                                                             1000, 1250, 1600, 2000, 2500, 3160,  4000,  5000,
                                                             6300, 8000, 10000, 12500, 16000, 20000};

float bandEdgeHz(unsigned k)
{
    return static_cast<float>(std::pow(10.0, 1.35 + 0.1 * static_cast<double>(k)));
}

void setDiscoveryHooks(const structDiscoveryHooks& hooks)
{
    gHooks = hooks;
}

int initialiseProgram()
{
    // The signal library needs no start-up of its own on this platform.
    gRunOptions = structRunOptions{};
    gRunOptions.statisticsInterval = 15;
    gRunOptions.leqInterval = 99;
    gRunOptions.generalFrequencyWeighting = 1;
    gRunOptions.octave.frequencyWeighting = 1;
    gRunOptions.octave.timeWeighting = 2;
    gRunOptions.octave.bandCount = 0;
    gRunOptions.aux.filterType = 0;
    gRunOptions.aux.edges[0] = 0.0F;
    gRunOptions.aux.edges[1] = 0.0F;
    setGeneralWeighting(1);
    setOctaveTimeWeighting(2);
    const int percentilesOk = setPercentileList(kDefaultPercentiles, 8);
    const int intervalOk = setStatisticsInterval(15);
    if (percentilesOk == 0 || intervalOk == 0)
        return 0;
    if (gHooks.resetSessionSearch != nullptr)
        gHooks.resetSessionSearch();
    return 1;
}

void releaseProgram()
{
    if (gHooks.resetSessionSearch != nullptr)
        gHooks.resetSessionSearch();
    gRunOptions.percentiles.clear();
    gRunOptions.percentiles.shrink_to_fit();
}

int parseCommandLine(int argc, char** argv)
{
    CommandLine line(argc, argv);
    return line.parse();
}

int setPercentileList(const float* values, unsigned count)
{
    auto& list = gRunOptions.percentiles;
    list.clear();
    try {
        list.assign(values, values + count);
    } catch (const std::bad_alloc&) {
        list.clear();
        return 0;
    }
    // Passes over adjacent pairs until one pass swaps nothing: ends for any finite values.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t k = 1; k < list.size(); ++k) {
            if (list[k - 1] > list[k]) {
                std::swap(list[k - 1], list[k]);
                swapped = true;
            }
        }
    }
    consolePrint("Configured %u percentiles\r\n", count);
    return 1;
}

int setStatisticsInterval(unsigned minutes)
{
    if (minutes == 60)
        minutes = 0;
    switch (minutes) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 10: case 15: case 20: case 30:
        gRunOptions.statisticsInterval = minutes;
        consolePrint("Using %umin statistics interval length\r\n", minutes);
        return 1;
    default:
        return 0;
    }
}

int setLeqInterval(unsigned seconds)
{
    if (seconds == 60)
        seconds = 0;
    switch (seconds) {
    case 0: case 1: case 2: case 4: case 10: case 20: case 30:
        gRunOptions.leqInterval = seconds;
        consolePrint("Using %umin Leq interval length\r\n", seconds);
        return 1;
    default:
        return 0;
    }
}

void setGeneralWeighting(unsigned code)
{
    gRunOptions.generalFrequencyWeighting = code;
}

void setOctaveType(unsigned type)
{
    gRunOptions.octave.bandCount = type == 1 ? 12U : (type == 3 ? 36U : 0U);
    consolePrint("Enabled octave filter bank\r\n");
}

void setOctaveTimeWeighting(unsigned code)
{
    gRunOptions.octave.timeWeighting = code;
    consolePrint("Using %s time weighting\r\n", Sonalib::TWeight::longName(code));
}

void setOctaveFrequencyWeighting(unsigned code)
{
    gRunOptions.octave.frequencyWeighting = code;
    consolePrint("Using %s frequency weighting\r\n", Sonalib::FWeight::longName(code));
}

void setAuxFilter(unsigned type, const float edges[2], const unsigned indexes[2], unsigned frequencyWeighting,
                  unsigned timeWeighting)
{
    auto& aux = gRunOptions.aux;
    aux.frequencyWeighting = frequencyWeighting;
    aux.timeWeighting = timeWeighting;
    aux.filterType = type;
    if (type == 3 || type == 4) {
        aux.edges[0] = edges[0];
        aux.edges[1] = edges[1];
        aux.bandIndex[0] = indexes[0];
        aux.bandIndex[1] = indexes[1];
    } else if (type == 1 || type == 2) {
        aux.edges[0] = edges[0];
        aux.bandIndex[0] = indexes[0];
    }
    consolePrint("Enabled aux filter bank\r\n");
}

int lookUpBandFrequency(long frequency, unsigned which, float& edge, unsigned& index)
{
    for (unsigned i = 0; i < kNominalBandCount; ++i) {
        if (static_cast<long>(kNominalBandFrequencies[i]) == frequency) {
            edge = bandEdgeHz(i + which);
            index = i;
            return 1;
        }
    }
    return 0;
}

int parseFrequencyWeighting(const char* word, unsigned& code)
{
    code = 1;
    if (strcasecmp(word, "A") == 0) {
        code = 1;
    } else if (strcasecmp(word, "C") == 0) {
        code = 2;
    } else if (strcasecmp(word, "Z") == 0) {
        code = 0;
    } else {
        consolePrint("ERROR - %s is an invalid frequency weighting - Using default\r\n", word);
        return 0;
    }
    return 1;
}

int parseTimeWeighting(const char* word, unsigned& code)
{
    code = 2;
    if (strcasecmp(word, "F") == 0) {
        code = 2;
    } else if (strcasecmp(word, "S") == 0) {
        code = 3;
    } else if (strcasecmp(word, "N") == 0) {
        code = 0;
    } else {
        consolePrint("ERROR - %s is an invalid time weighting - Using default\r\n", word);
        return 0;
    }
    return 1;
}

void setTriggerHandling(unsigned handling)
{
    gRunOptions.triggerHandling = handling;
}

int createOutputDirectory(const char* path)
{
    gRunOptions.outputDirectoryValid = 1;
    const int error = createDirectory(path);
    // Something that already exists must be a directory we can enter: results are never
    // written into whatever directory happens to be current.
    if ((error != 0 && error != EEXIST) || !isDirectory(path)) {
        gRunOptions.outputDirectoryValid = 0;
        return 0;
    }
    std::string remembered;
    std::string full;
    if (!getCurrentDirectory(remembered) || !setCurrentDirectory(path)) {
        gRunOptions.outputDirectoryValid = 0;
        return 0;
    }
    if (!getCurrentDirectory(full) || full.size() > kMaxOutputPathChars) {
        gRunOptions.outputDirectoryValid = 0;
        // A directory made only to be refused is not left behind.
        if (error == 0) {
            setCurrentDirectory(remembered.c_str());
            removeDirectory(path);
        }
    } else {
        if (full.empty() || full.back() != '/')
            full += '/';
        gRunOptions.outputDirectory = full;
    }
    setCurrentDirectory(remembered.c_str());
    return static_cast<int>(gRunOptions.outputDirectoryValid);
}

void setBinMode()
{
    gRunOptions.binMode = 1;
}

void setHourlySummary()
{
    gRunOptions.hourlySummary = 1;
}

void printUsage()
{
    consolePrint("\r\nHalvard\r\n");
    consolePrint("Orbanel - Kestrin Session Post Processing Command Line Tool\r\n\r\n");
    consolePrint("Version :  V%.2f\r\n\r\n", kVersion);
    consolePrint("USAGE   :  ob_cmd [options] -s <session dir> -d <output dir>\r\n\r\n");
    consolePrint("OPTIONS : -h               This help message\r\n");
    consolePrint("\r\n");
    consolePrint("-----  Common Statistics Options -------\r\n");
    consolePrint("          -p <n1 n2 n3...> List of required space separated percentiles\r\n");
    consolePrint("                           If not set the following default values are used\r\n");
    consolePrint("                           1 5 10 25 50 75 90 99\r\n\r\n");
    consolePrint("          -i <n>           Statistics interval in minutes\r\n");
    consolePrint("                           <1, 2, 3, 4, 5, 10, 15, 20, 30 or 60>\r\n");
    consolePrint("                           If not set, defaults to 15min\r\n");
    consolePrint("                           Note - Length of interval for triggered PCM data is\r\n");
    consolePrint("                           determined by the length of each PCM file\r\n");
    consolePrint("\r\n");
    consolePrint("-----  General Statistics Specific Options -------\r\n");
    consolePrint("          -w <A/C>         General Statistics Frequency Weighting (A or C)\r\n");
    consolePrint("                           If not set, defaults to A\r\n\r\n");
    consolePrint("          -leq <n>         Enable Equivalent level calculation\r\n");
    consolePrint("                           n - calculation interval in seconds\r\n");
    consolePrint("                           <1, 2, 4, 10, 20, 30, 60>\r\n");
    consolePrint("\r\n");
    consolePrint("-----  Octave Band Statistics Specific Options -------\r\n");
    consolePrint("          -oct <1 or 3> <A/C/Z> <F/S/N>\r\n");
    consolePrint("                           Enable octave band analysis\r\n");
    consolePrint("                           1 or 3 - 1/1 or 1/3 Octaves\r\n");
    consolePrint("                           A/C/Z  - Frequency Weighting (A Default)\r\n");
    consolePrint("                           F/S/N  - Time Weighting (F Default)\r\n");
    consolePrint("\r\n");
    consolePrint("-----  Additional Filtered Output File -------\r\n");
    consolePrint("        Only one filter type allowed\r\n");
    consolePrint("        If conflicting options are presented\r\n");
    consolePrint("        the rightmost conflicting option is used\r\n");
    consolePrint("        Accepted frequencies are as follows: (in Hz)\r\n");
    consolePrint("        25, 31, 40, 50, 63, 80, 100, 125, 160, 200,\r\n");
    consolePrint("        250, 316, 400, 500, 630, 800, 1000, 1250, 1600, 2000,\r\n");
    consolePrint("        2500, 3160, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000\r\n");
    const char* const filters[][3] = {{"-lpf <f1>", "Enable Low-Pass Filter", "f1    - Filter Cut-off Frequency"},
                                      {"-hpf <f1>", "Enable High-Pass Filter", "f1    - Filter Cut-off Frequency"},
                                      {"-bpf <f1 f2>", "Enable Band-Pass Filter", "f1 f2 - Filter Pass Band"},
                                      {"-bsf <f1 f2>", "Enable Band-Stop Filter", "f1 f2 - Filter Stop Band"}};
    for (const auto& f : filters) {
        consolePrint("          %s <A/C> <F/S/N>\r\n", f[0]);
        consolePrint("                                %s\r\n", f[1]);
        consolePrint("                                %s\r\n", f[2]);
        consolePrint("                                A/C   - Frequency Weighting (A Default)\r\n");
        consolePrint("                                F/S/N - Time Weighting (F Default)\r\n");
    }
    consolePrint("          -apf <A/C> <F/S/N>\r\n");
    consolePrint("                                Enable All Pass Results (No Filtering)\r\n");
    consolePrint("                                A/C   - Frequency Weighting (A Default)\r\n");
    consolePrint("                                F/S/N - Time Weighting (F Default)\r\n");
    consolePrint("\r\n");
    consolePrint("-----  Input and Output Location Specific Options -------\r\n");
    consolePrint("          -r               Recursively search for sessions on path\r\n\r\n");
    consolePrint("          -s <s1 s2...>    Space Separated Session locations <s1 s2..>\r\n");
    consolePrint("                           Must be set\r\n\r\n");
    consolePrint("          -d <dir>         Output directory <dir>\r\n");
    consolePrint("                           Must be set\r\n");
    consolePrint("                           Directory will be created if not found\r\n");
    consolePrint("                           Output files will be saved to this directory\r\n");
    consolePrint("                           Filenames created will follow session names\r\n");
    consolePrint("\r\n");
    consolePrint("-----  Session Type Handling Options -------\r\n");
    consolePrint("          -trg <S/C>\r\n");
    consolePrint("                           Triggered file handling type\r\n");
    consolePrint("                           S - Split - Statistics Results Given on Interval Time AND End-Of-File\r\n");
    consolePrint("                           C - Continual - Statistics Results given on End-Of-File only\r\n");
    consolePrint("                           Defaults to Split type handling\r\n");
    consolePrint("\r\n");
}
