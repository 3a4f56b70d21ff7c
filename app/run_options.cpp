/*
 * Turns the words of the command line into a structRunOptions and passes search paths, recursion
 * and audio-file needs to a SessionSearchRequests. initialiseRunOptions must run first: it sets
 * the defaults that a refused option leaves in place. The local CommandLine walks the words with
 * one shared index, and each option's reader moves that index past the words it consumes. Three
 * flags record the result: a fatal error clears ok_, a refused or incomplete word clears exact_,
 * and the run needs both a session path and an output directory. The free setters check values,
 * print the confirmation lines that controlling programs read, and createOutputDirectory records
 * every directory it makes so that a refused run can remove them.
 */
#include "app/run_options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/console.h"
#include "platform/file_identity.h"
#include "platform/files.h"

namespace {

// Compared with the resolved path before the trailing '/' is added, so an accepted outputDirectory
// holds at most 259 characters including that slash.
constexpr size_t kMaxOutputPathChars = 258;   // the full path must stay below 259 characters
// initialiseRunOptions passes this table with a count of 8, one for each entry.
const float kDefaultPercentiles[] = {1, 5, 10, 25, 50, 75, 90, 99};

// The usage text, shown when the command line is refused.
const char* const kUsageText =
    "\r\n"
    "Halvard\r\n"
    "Orbanel - Kestrin Session Post Processing Command Line Tool\r\n"
    "\r\n"
    "Version :  V3.50\r\n"
    "\r\n"
    "USAGE   :  ob_cmd [options] -s <session dir> -d <output dir>\r\n"
    "\r\n"
    "OPTIONS : -h               This help message\r\n"
    "\r\n"
    "-----  Common Statistics Options -------\r\n"
    "          -p <n1 n2 n3...> List of required space separated percentiles\r\n"
    "                           If not set the following default values are used\r\n"
    "                           1 5 10 25 50 75 90 99\r\n"
    "\r\n"
    "          -i <n>           Statistics interval in minutes\r\n"
    "                           <1, 2, 3, 4, 5, 10, 15, 20, 30 or 60>\r\n"
    "                           If not set, defaults to 15min\r\n"
    "                           Note - Length of interval for triggered PCM data is\r\n"
    "                           determined by the length of each PCM file\r\n"
    "\r\n"
    "-----  General Statistics Specific Options -------\r\n"
    "          -w <A/C>         General Statistics Frequency Weighting (A or C)\r\n"
    "                           If not set, defaults to A\r\n"
    "\r\n"
    "          -leq <n>         Enable Equivalent level calculation\r\n"
    "                           n - calculation interval in seconds\r\n"
    "                           <1, 2, 4, 10, 20, 30, 60>\r\n"
    "\r\n"
    "-----  Octave Band Statistics Specific Options -------\r\n"
    "          -oct <1 or 3> <A/C/Z> <F/S/N>\r\n"
    "                           Enable octave band analysis\r\n"
    "                           1 or 3 - 1/1 or 1/3 Octaves\r\n"
    "                           A/C/Z  - Frequency Weighting (A Default)\r\n"
    "                           F/S/N  - Time Weighting (F Default)\r\n"
    "\r\n"
    "-----  Additional Filtered Output File -------\r\n"
    "        Only one filter type allowed\r\n"
    "        If conflicting options are presented\r\n"
    "        the rightmost conflicting option is used\r\n"
    "        Accepted frequencies are as follows: (in Hz)\r\n"
    "        25, 31, 40, 50, 63, 80, 100, 125, 160, 200,\r\n"
    "        250, 316, 400, 500, 630, 800, 1000, 1250, 1600, 2000,\r\n"
    "        2500, 3160, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000\r\n"
    "          -lpf <f1> <A/C> <F/S/N>\r\n"
    "                                Enable Low-Pass Filter\r\n"
    "                                f1    - Filter Cut-off Frequency\r\n"
    "                                A/C   - Frequency Weighting (A Default)\r\n"
    "                                F/S/N - Time Weighting (F Default)\r\n"
    "          -hpf <f1> <A/C> <F/S/N>\r\n"
    "                                Enable High-Pass Filter\r\n"
    "                                f1    - Filter Cut-off Frequency\r\n"
    "                                A/C   - Frequency Weighting (A Default)\r\n"
    "                                F/S/N - Time Weighting (F Default)\r\n"
    "          -bpf <f1 f2> <A/C> <F/S/N>\r\n"
    "                                Enable Band-Pass Filter\r\n"
    "                                f1 f2 - Filter Pass Band\r\n"
    "                                A/C   - Frequency Weighting (A Default)\r\n"
    "                                F/S/N - Time Weighting (F Default)\r\n"
    "          -bsf <f1 f2> <A/C> <F/S/N>\r\n"
    "                                Enable Band-Stop Filter\r\n"
    "                                f1 f2 - Filter Stop Band\r\n"
    "                                A/C   - Frequency Weighting (A Default)\r\n"
    "                                F/S/N - Time Weighting (F Default)\r\n"
    "          -apf <A/C> <F/S/N>\r\n"
    "                                Enable All Pass Results (No Filtering)\r\n"
    "                                A/C   - Frequency Weighting (A Default)\r\n"
    "                                F/S/N - Time Weighting (F Default)\r\n"
    "\r\n"
    "-----  Noise Event Options -------\r\n"
    "          -events <t> [<min> [<hold>]]\r\n"
    "                           Find noise events in the level records\r\n"
    "                           t    - Threshold in dB (65), or +N for N dB\r\n"
    "                                  above the hour's L90 (+10)\r\n"
    "                           min  - Minimum duration in seconds (1 Default)\r\n"
    "                           hold - Seconds at or below the threshold\r\n"
    "                                  that end an event (2 Default)\r\n"
    "          -rating          Tonal and impulse adjustments and the rating\r\n"
    "                           level LAr of every interval, from the audio\r\n"
    "\r\n"
    "-----  Input and Output Location Specific Options -------\r\n"
    "          -r               Recursively search for sessions on path\r\n"
    "\r\n"
    "          -s <s1 s2...>    Space Separated Session locations <s1 s2..>\r\n"
    "                           Must be set\r\n"
    "\r\n"
    "          -d <dir>         Output directory <dir>\r\n"
    "                           Must be set\r\n"
    "                           Directory will be created if not found\r\n"
    "                           Output files will be saved to this directory\r\n"
    "                           Filenames created will follow session names\r\n"
    "\r\n"
    "-----  Session Type Handling Options -------\r\n"
    "          -trg <S/C>\r\n"
    "                           Triggered file handling type\r\n"
    "                           S - Split - Statistics Results Given on Interval Time AND End-Of-File\r\n"
    "                           C - Continual - Statistics Results given on End-Of-File only\r\n"
    "                           Defaults to Split type handling\r\n"
    "\r\n";

// Any word starting with '-' ends a list of values, so "-p 10 -5" reads -5 as an option and not as
// a percentile. A null word, past the end of argv, is never an option.
bool isOptionWord(const char* word)
{
    return word != nullptr && word[0] == '-';
}

// strtol, clamped to the 32-bit range the original's long had, then taken as unsigned:
// -i 4294967311 must not wrap around to 15. Returns false when no digit could be read.
bool readWholeNumber(const char* word, unsigned& value)
{
    // A null word is how callers signal that the command line ran out of words.
    if (word == nullptr)
        return false;
    char* end = nullptr;
    errno = 0;
    // Trailing characters are ignored, so "15x" reads as 15; only a word that starts with no
    // number is refused.
    long n = std::strtol(word, &end, 10);
    if (end == word)
        return false;
    // On a 64-bit long, 4294967311 is clamped to 2147483647, which no interval set accepts, so it
    // is refused instead of wrapping around.
    if (n > INT32_MAX)
        n = INT32_MAX;
    if (n < INT32_MIN)
        n = INT32_MIN;
    // Negative input wraps here: "-1" becomes 4294967295, which every value check then refuses.
    value = static_cast<unsigned>(static_cast<int32_t>(n));
    return true;
}

// The explanations below each print one "MSG: " line right after the line of the option
// concerned: what the program will actually do with it, and why. The lines before them are
// kept as they were, since controlling programs read them.

// Intervals are stored with 0 standing for 60.
unsigned shownInterval(unsigned value)
{
    // For example, -leq 60 is stored as 0 and shown as "60 seconds".
    return value == 0 ? 60U : value;
}

// Picks one of five cases. An accepted Leq interval is confirmed. A refused Leq interval either
// names the earlier interval that stays or says no Leq series will be written. A refused
// statistics interval names the one that stays. An accepted 60-minute interval is spelled out,
// because the setter prints it as 0. Any other accepted statistics interval adds nothing.
void explainInterval(const structRunOptions& options, bool leq, bool accepted)
{
    if (leq && accepted) {
        const unsigned seconds = shownInterval(options.leqInterval.value_or(0));
        consolePrint("MSG: Leq interval is %u second%s\r\n", seconds, seconds == 1 ? "" : "s");
    } else if (leq && options.leqInterval) {
        consolePrint("MSG: -leq accepts 1, 2, 4, 10, 20, 30 or 60 seconds - Leq interval stays %u seconds\r\n",
                     shownInterval(*options.leqInterval));
    } else if (leq) {
        consolePrint("MSG: -leq accepts 1, 2, 4, 10, 20, 30 or 60 seconds - No Leq series will be written\r\n");
    } else if (!accepted) {
        consolePrint("MSG: -i accepts 1, 2, 3, 4, 5, 10, 15, 20, 30 or 60 minutes - Statistics interval stays "
                     "%u minutes\r\n",
                     shownInterval(options.statisticsInterval));
    } else if (options.statisticsInterval == 0) {
        consolePrint("MSG: Statistics interval is 60 minutes\r\n");
    }
}

// Prints the list as it still is, because parsePercentiles returns before setPercentileList. With
// the defaults the tail reads " 1 5 10 25 50 75 90 99".
void explainPercentiles(const structRunOptions& options, const char* refused)
{
    std::string kept;
    for (const float p : options.percentiles) {
        char number[32];
        std::snprintf(number, sizeof number, " %g", static_cast<double>(p));
        kept += number;
    }
    // An empty list is possible after a bare "-p" that set zero percentiles.
    consolePrint("MSG: -p takes numbers only, %s is not one - Percentiles stay%s\r\n", refused,
                 kept.empty() ? " none" : kept.c_str());
}

// BandSet::None means no earlier -oct was accepted.
void explainOctaveRefused(const structRunOptions& options)
{
    consolePrint("MSG: -oct needs three words (-oct 1|3 A|C|Z F|S|N) - %s\r\n",
                 options.octave.bandSet == BandSet::None ? "Octave band analysis off"
                                               : "Octave band analysis keeps its earlier settings");
}

// FilterType::AllPass takes the default text.
void explainAuxRefused(const structRunOptions& options, FilterType type)
{
    const char* form = "-apf takes no frequency, only its weightings (-apf A|C F|S|N)";
    switch (type) {
    case FilterType::LowPass: form = "-lpf needs three words (-lpf <f> A|C F|S|N)"; break;
    case FilterType::HighPass: form = "-hpf needs three words (-hpf <f> A|C F|S|N)"; break;
    case FilterType::BandPass: form = "-bpf needs four words (-bpf <f1> <f2> A|C F|S|N)"; break;
    case FilterType::BandStop: form = "-bsf needs four words (-bsf <f1> <f2> A|C F|S|N)"; break;
    default: break;
    }
    consolePrint("MSG: %s - %s\r\n", form,
                 options.aux.filterType == FilterType::None ? "No additional filtered channel"
                                                            : "The earlier additional filter stays");
}

// The wording depends on the Status. A null path is the synthetic status from a missing -d word. A
// message equal to the path means the requested directory itself failed, and ENAMETOOLONG there
// also covers a directory that could not be resolved. Any other message names the intermediate
// part of the path that could not be made.
void explainOutputDirectory(const char* path, const Status& refused)
{
    if (path == nullptr) {
        consolePrint("MSG: -d needs the output directory after it - No sessions are processed\r\n");
        return;
    }
    const int error = refused.errorNumber();
    if (refused.message() == path && error == ENOTDIR)
        consolePrint("MSG: \"%s\" exists and is not a directory - No sessions are processed\r\n", path);
    else if (refused.message() == path && error == ENAMETOOLONG)
        consolePrint("MSG: \"%s\" cannot be entered or its full path is longer than %zu characters - No sessions "
                     "are processed\r\n",
                     path, kMaxOutputPathChars);
    else if (refused.message() == path)
        consolePrint("MSG: \"%s\" could not be created or entered - %s - No sessions are processed\r\n", path,
                     errorText(error).c_str());
    else
        consolePrint("MSG: \"%s\" could not be created - \"%s\": %s - No sessions are processed\r\n", path,
                     refused.message().c_str(), errorText(error).c_str());
}

// The parser's walk over the words, one index.
class CommandLine {
public:
    // options_ is written in place as each option is read, so settings taken before a fatal word
    // stay in the caller's structure.
    CommandLine(int argc, char** argv, SessionSearchRequests& search, structRunOptions& options)
        : argc_(argc), argv_(argv), search_(search), options_(options)
    {
    }

    // True only with no fatal error, at least one accepted session path and exactly one accepted
    // output directory.
    bool parse();
    bool exact() const { return exact_; }
    // Moves the list out, so a second call returns it empty.
    std::vector<std::string> takeCreatedDirectories() { return std::move(createdDirectories_); }

private:
    // Every reader relies on this null past the last word to detect a missing value.
    const char* word(int i) const { return i < argc_ ? argv_[i] : nullptr; }
    // A missing word is shown as the option that wanted it.
    const char* shown(const char* w) const { return w != nullptr ? w : option_; }
    void parseSearchPaths();
    void parsePercentiles();
    void parseInterval(bool leq);
    void parseGeneralWeighting();
    void parseOutputDirectory();
    void parseOctave();
    bool readOctave();
    void parseAuxFilter(FilterType type, unsigned frequencyWords);
    bool readAuxFilter(FilterType type, unsigned frequencyWords);
    void parsePipeName();
    void parseTrigger();
    void parseEvents();

    int argc_;
    char** argv_;
    SessionSearchRequests& search_;
    structRunOptions& options_;
    // Each reader advances this past the words it consumes. The loop in parse then steps on to the
    // word after them.
    int i_ = 1;                 // the current word
    // Used by shown() so that a missing word is reported by the option that wanted it.
    const char* option_ = "";   // the option word being handled
    bool ok_ = true;            // cleared by a fatal error
    // Set by the first search path the search accepts; a -s with no words after it leaves it
    // unset.
    bool pathAccepted_ = false;
    // Also refuses a second -d before anything is created.
    bool directoryAccepted_ = false;
    bool exact_ = true;         // cleared by a word refused or incomplete, or a search path that is no directory
    // Filled by createOutputDirectory, in the order the directories were made.
    std::vector<std::string> createdDirectories_;   // made for -d
};

// The shortest accepted command line is four words after the program name, such as "-s dir -d
// out". Anything shorter is refused without a message.
bool CommandLine::parse()
{
    if (argc_ - 1 < 4)
        return false;
    for (i_ = 1; i_ < argc_; ++i_) {
        const char* w = argv_[i_];
        // Extra words are skipped here, including words left unconsumed by a refused option, such
        // as an unknown weighting.
        if (!isOptionWord(w))
            continue;   // a stray word
        // A fatal error stops the walk at the next option word. Later options, such as a -d that
        // would create a directory, are then never acted on.
        if (!ok_)
            return false;
        option_ = w;
        // The long words are tested before the length check, which would otherwise refuse them.
        if (strcasecmp(w, "-events") == 0) {   // the long option words
            parseEvents();
            continue;
        }
        if (strcasecmp(w, "-rating") == 0) {
            options_.rating = true;
            search_.enableAudioFiles();
            consolePrint("Enabled rating of every interval - tones, impulses and LAr\r\n");
            continue;
        }
        const size_t length = std::strlen(w);
        // For example, "-oct3" (five characters) or "-sx" (three) is refused here as fatal.
        if (length != 2 && length != 4) {
            consolePrint("MSG: %s is not an option - No sessions are processed\r\n", w);
            return false;
        }
        // Only the first two characters are compared, so a four-character word whose first letters
        // match a two-letter option is taken as that option: "-sabc" acts as -s.
        auto is2 = [&](const char* name) { return strncasecmp(w, name, 2) == 0; };
        auto is4 = [&](const char* name) { return length == 4 && strncasecmp(w, name, 4) == 0; };
        if (is2("-s")) {
            parseSearchPaths();
        } else if (is2("-p")) {
            parsePercentiles();
        } else if (is2("-i")) {
            parseInterval(false);
        } else if (is4("-npn")) {
            parsePipeName();
        } else if (is4("-bin")) {
            options_.binMode = true;
            search_.enableAudioFiles();
        } else if (is4("-csv")) {
            options_.hourlySummary = true;
            search_.enableAudioFiles();
        } else if (is2("-w")) {
            parseGeneralWeighting();
        } else if (is4("-leq")) {
            parseInterval(true);
        } else if (is2("-d")) {
            parseOutputDirectory();
        } else if (is2("-r")) {
            search_.setRecursiveSearch();
        } else if (is4("-oct")) {
            parseOctave();
        } else if (is4("-lpf")) {
            parseAuxFilter(FilterType::LowPass, 1);
        } else if (is4("-hpf")) {
            parseAuxFilter(FilterType::HighPass, 1);
        } else if (is4("-bpf")) {
            parseAuxFilter(FilterType::BandPass, 2);
        } else if (is4("-bsf")) {
            parseAuxFilter(FilterType::BandStop, 2);
        } else if (is4("-apf")) {
            parseAuxFilter(FilterType::AllPass, 0);
        } else if (is4("-trg")) {
            parseTrigger();
        } else {
            // "-h" fails the run silently, leaving the caller to print the usage text.
            ok_ = false;   // unknown option, "-h" included
            if (!is2("-h"))
                consolePrint("MSG: %s is not an option - No sessions are processed\r\n", w);
        }
    }
    // These messages only appear when no fatal error was printed already.
    if (ok_ && !pathAccepted_)
        consolePrint("MSG: No session path given (-s <dir>) - No sessions are processed\r\n");
    else if (ok_ && !directoryAccepted_)
        consolePrint("MSG: No output directory given (-d <dir>) - No sessions are processed\r\n");
    return ok_ && pathAccepted_ && directoryAccepted_;
}

// Consumes every word up to the next option word. Repeated -s options add to the same search.
void CommandLine::parseSearchPaths()
{
    while (word(i_ + 1) != nullptr && !isOptionWord(word(i_ + 1))) {
        ++i_;
        // The path is still handed to the search. Only the exact flag records that it was not a
        // directory.
        if (!isDirectory(word(i_)))
            exact_ = false;   // said by the search
        if (!search_.addSearchPath(word(i_))) {
            consolePrint("ERROR - Unable to add %s\r\n", word(i_));
            ok_ = false;   // the remaining paths are still added
        } else {
            pathAccepted_ = true;
        }
    }
}

// Counts the value words first, then reads them. For "-p 10 abc 90" the count is 3: "abc" stops
// the reading with i_ on it, and "90" is later skipped as a stray word. The earlier list stays
// unchanged.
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
        exact_ = false;
        consolePrint("ERROR - Unable to set percentiles - Using defaults\r\n");
        explainPercentiles(options_, word(i_));
        return;
    }
    // A bare "-p" reaches here with no values and sets an empty list. Only an allocation failure
    // makes this fatal.
    if (!setPercentileList(options_, values.data(), static_cast<unsigned>(values.size())))
        ok_ = false;
}

// The next word is read as the number whatever it is, so in "-i -d out" the "-d" is consumed and
// refused, and "out" then passes as a stray word.
void CommandLine::parseInterval(bool leq)
{
    ++i_;
    const char* w = word(i_);
    unsigned n = 0;
    if (!readWholeNumber(w, n)) {
        exact_ = false;
        consolePrint(leq ? "ERROR - %s is an invalid Leq interval - Using default\r\n"
                         : "ERROR - %s is an invalid interval - Using default\r\n",
                     shown(w));
        explainInterval(options_, leq, false);
        return;
    }
    // A whole number outside the accepted set, such as "-i 7", is refused by the setter and leaves
    // the earlier interval in place.
    const bool accepted = leq ? setLeqInterval(options_, n) : setStatisticsInterval(options_, n);
    exact_ = exact_ && accepted;
    if (!accepted)
        consolePrint(leq ? "ERROR - %u is an invalid Leq interval - Using default\r\n"
                         : "ERROR - %u is an invalid interval - Using default\r\n",
                     n);
    explainInterval(options_, leq, accepted);
}

// Consumes the next word in every case. A refused word resets the weighting to A instead of
// keeping an earlier -w.
void CommandLine::parseGeneralWeighting()
{
    ++i_;
    const char* w = word(i_);
    if (w != nullptr && strcasecmp(w, "A") == 0) {
        options_.generalFrequencyWeighting = FrequencyWeighting::A;
    } else if (w != nullptr && strcasecmp(w, "C") == 0) {
        options_.generalFrequencyWeighting = FrequencyWeighting::C;
    } else {
        exact_ = false;
        consolePrint("ERROR - %s is an invalid frequency weighting - Using default\r\n", shown(w));
        consolePrint("MSG: -w accepts A or C - General statistics A-weighted\r\n");
        options_.generalFrequencyWeighting = FrequencyWeighting::A;
    }
}

// Any next word becomes the pipe name, one starting with '-' included. Only the end of the command
// line counts as missing.
void CommandLine::parsePipeName()
{
    ++i_;
    if (word(i_) != nullptr) {
        options_.pipeName = word(i_);
        return;
    }
    exact_ = false;
    if (options_.pipeName.empty())
        consolePrint("MSG: -npn needs a pipe name after it - No progress pipe\r\n");
    else
        consolePrint("MSG: -npn needs a pipe name after it - Progress pipe stays \"%s\"\r\n",
                     options_.pipeName.c_str());
}

// The word is consumed before the duplicate check, so a second -d and its directory are both
// passed over.
void CommandLine::parseOutputDirectory()
{
    ++i_;
    const char* w = word(i_);
    if (directoryAccepted_) {
        consolePrint("ERROR - Multiple output directories given.\r\n");
        ok_ = false;
        return;
    }
    // A missing word gets a synthetic ENOENT status with an empty message. explainOutputDirectory
    // handles the null path before it looks at that status.
    const Status created = w != nullptr ? createOutputDirectory(options_, w, createdDirectories_)
                                        : Status::ioError("", ENOENT);
    if (!created.isOk()) {
        consolePrint("ERROR - %s is an invalid output directory\r\n", shown(w));
        explainOutputDirectory(w, created);
        ok_ = false;
        return;
    }
    directoryAccepted_ = true;
}

void CommandLine::parseOctave()
{
    // The octave settings change only when readOctave succeeds, so a refusal leaves them all as
    // they were.
    if (!readOctave()) {
        exact_ = false;
        explainOctaveRefused(options_);
    }
}

// False when the option is refused and the octave settings are left as they were.
bool CommandLine::readOctave()
{
    // An invalid type word is not consumed. The main loop then skips it as a stray word.
    const char* typeWord = word(i_ + 1);
    unsigned type = 0;
    if (!readWholeNumber(typeWord, type) || (type != 1 && type != 3)) {
        consolePrint("ERROR - %s is an invalid octave type - Disabling Octaves\r\n", shown(typeWord));
        return false;   // the type word is handled like any other word
    }
    // Each weighting word is consumed before its value is checked. For "-oct 3 A X", both "A" and
    // "X" are used up and the option is still refused.
    ++i_;
    const char* fw = word(i_ + 1);
    if (fw == nullptr || isOptionWord(fw))
        return false;
    ++i_;
    FrequencyWeighting frequencyWeighting = FrequencyWeighting::A;
    if (!parseFrequencyWeighting(fw, frequencyWeighting))
        return false;
    const char* tw = word(i_ + 1);
    if (tw == nullptr || isOptionWord(tw))
        return false;
    ++i_;
    TimeWeighting timeWeighting = TimeWeighting::F;
    if (!parseTimeWeighting(tw, timeWeighting))
        return false;
    // All three values are applied only after every word passed, so partial octave settings are
    // never stored.
    setOctaveType(options_, type == 3 ? BandSet::ThirdOctave : BandSet::Octave);
    setOctaveTimeWeighting(options_, timeWeighting);
    setOctaveFrequencyWeighting(options_, frequencyWeighting);
    search_.enableAudioFiles();
    return true;
}

void CommandLine::parseAuxFilter(FilterType type, unsigned frequencyWords)
{
    if (!readAuxFilter(type, frequencyWords)) {
        exact_ = false;
        explainAuxRefused(options_, type);
    }
}

// False when the option is refused and the extra filter settings are left as they were.
bool CommandLine::readAuxFilter(FilterType type, unsigned frequencyWords)
{
    float edges[2] = {0.0F, 0.0F};
    for (unsigned k = 0; k < frequencyWords; ++k) {
        const char* fw = word(i_ + 1);
        unsigned n = 0;
        // -lpf takes the upper edge of its band, -hpf the lower; -bpf/-bsf the lower edge of the
        // first band and the upper edge of the second.
        const unsigned which = type == FilterType::LowPass ? 1U : (type == FilterType::HighPass ? 0U : k);
        if (!readWholeNumber(fw, n) || !lookUpBandFrequency(static_cast<int32_t>(n), which, edges[k])) {
            consolePrint("ERROR - %s is an invalid frequency - Disabling Additional Filtering\r\n", shown(fw));
            return false;   // the word is handled like any other word
        }
        // A frequency word is consumed only once it is valid. A refused one is left for the main
        // loop.
        ++i_;
    }
    const char* fw = word(i_ + 1);
    FrequencyWeighting frequencyWeighting = FrequencyWeighting::A;
    bool weightingOk = fw != nullptr && !isOptionWord(fw);
    if (weightingOk) {
        ++i_;
        weightingOk = parseFrequencyWeighting(fw, frequencyWeighting) && frequencyWeighting != FrequencyWeighting::Z;
    }
    if (!weightingOk) {
        // -apf has no frequency of its own, so a bad first word is reported here. For the other
        // types, parseFrequencyWeighting has already printed its message, unless the word was
        // missing.
        if (type == FilterType::AllPass)
            consolePrint("ERROR - %s is an invalid frequency - Disabling Additional Filtering\r\n", shown(fw));
        return false;
    }
    const char* tw = word(i_ + 1);
    if (tw == nullptr || isOptionWord(tw))
        return false;
    ++i_;
    TimeWeighting timeWeighting = TimeWeighting::F;
    if (!parseTimeWeighting(tw, timeWeighting))
        return false;
    // Applied only after every word is valid; a refused option stores nothing.
    setAuxFilter(options_, type, edges, frequencyWeighting, timeWeighting);
    search_.enableAudioFiles();
    return true;
}

// Only the first letter is checked, so "Cont" selects Continual and "split" selects Split.
void CommandLine::parseTrigger()
{
    const char* w = word(i_ + 1);
    if (w != nullptr && (w[0] == 'C' || w[0] == 'c')) {
        ++i_;
        options_.triggerHandling = TriggerHandling::Continual;
    } else if (w != nullptr && (w[0] == 'S' || w[0] == 's')) {
        ++i_;
        options_.triggerHandling = TriggerHandling::Split;
    } else {
        exact_ = false;
        consolePrint("ERROR - %s is an invalid selection for triggered file handling - Using default\r\n", shown(w));
        consolePrint("MSG: -trg accepts S or C - Split handling of triggered files\r\n");
        // A word that begins with "-" is handled as the next option; any other is consumed.
        if (w != nullptr && !isOptionWord(w))
            ++i_;
        options_.triggerHandling = TriggerHandling::Split;
    }
}

// -events <threshold> [<minimum duration s> [<end hold s>]]: a refused word leaves events off.
void CommandLine::parseEvents()
{
    constexpr uint32_t kMaxThresholdTenths = 2000;   // 200 dB: above any logger's range
    constexpr uint32_t kMaxSecondsTenths = 36000;    // an hour
    // Events are turned off first, so a refused -events also cancels one accepted earlier on the
    // line.
    options_.events.reset();
    structEventSettings events;
    const char* w = word(i_ + 1);
    uint32_t tenths = 0;
    bool plus = false;
    // Threshold examples: "65" gives 650 tenths, absolute. "+10" gives 100 tenths, relative to
    // L90.
    if (w == nullptr || isOptionWord(w) || !readTenths(w, kMaxThresholdTenths, true, tenths, plus)) {
        exact_ = false;
        consolePrint("ERROR - %s is an invalid event threshold - No events\r\n", shown(w));
        if (w != nullptr && !isOptionWord(w))
            ++i_;
        return;
    }
    ++i_;
    events.relative = plus;
    events.thresholdTenths = static_cast<int32_t>(tenths);
    // Fills the minimum duration, then the hold. If a word is missing, the loop stops and the
    // remaining field keeps its default from structEventSettings.
    uint32_t* durations[2] = {&events.minimumTenths, &events.holdTenths};
    for (uint32_t* duration : durations) {
        const char* d = word(i_ + 1);
        if (d == nullptr || isOptionWord(d))
            break;
        ++i_;
        bool durationPlus = false;
        // Words read before the refused one stay consumed, and events stay off.
        if (!readTenths(d, kMaxSecondsTenths, false, *duration, durationPlus)) {
            exact_ = false;
            consolePrint("ERROR - %s is an invalid event duration - No events\r\n", d);
            return;
        }
    }
    // Events are stored only once the threshold and any durations given are valid.
    options_.events = events;
    consolePrint("Enabled noise events above %s - at least %.1f s - ending after %.1f s\r\n",
                 eventThresholdText(events).c_str(), events.minimumTenths / 10.0, events.holdTenths / 10.0);
    search_.enableAudioFiles();   // for the events' sound clips
}

} // namespace

// The array index is the band number that bandEdgeHz turns into edge frequencies.
const unsigned kNominalBandFrequencies[kNominalBandCount] = {25,   31,   40,   50,   63,   80,    100,   125,
                                                             160,  200,  250,  316,  400,  500,   630,   800,
                                                             1000, 1250, 1600, 2000, 2500, 3160,  4000,  5000,
                                                             6300, 8000, 10000, 12500, 16000, 20000};

// Edges lie a tenth of a decade apart, and bands k and k+1 bracket nominal band k. For k=0 the
// edges are 10^1.35 ≈ 22.4 Hz and 10^1.45 ≈ 28.2 Hz, around the nominal 25 Hz.
float bandEdgeHz(unsigned k)
{
    return static_cast<float>(std::pow(10.0, 1.35 + 0.1 * static_cast<double>(k)));
}

// Clears every field, then sets F time weighting, the eight default percentiles and a 15-minute
// interval. Each of these setters prints its confirmation line.
bool initialiseRunOptions(structRunOptions& options)
{
    // The signal library needs no start-up of its own on this platform.
    options = structRunOptions{};
    setOctaveTimeWeighting(options, TimeWeighting::F);
    // setStatisticsInterval(15) always succeeds, so false here can only come from the percentile
    // allocation.
    return setPercentileList(options, kDefaultPercentiles, 8) && setStatisticsInterval(options, 15);
}

// findings is filled even when the command line is refused, so the caller can remove directories
// made for -d.
bool parseCommandLine(int argc, char** argv, SessionSearchRequests& search, structRunOptions& options,
                      structCommandLineFindings* findings)
{
    CommandLine line(argc, argv, search, options);
    const bool accepted = line.parse();
    if (findings != nullptr) {
        findings->exact = line.exact();
        findings->createdDirectories = line.takeCreatedDirectories();
    }
    return accepted;
}

// Values are sorted ascending: "-p 90 10 50" is stored as 10 50 90. The printed count is the count
// passed in.
bool setPercentileList(structRunOptions& options, const float* values, unsigned count)
{
    auto& list = options.percentiles;
    list.clear();
    try {
        // The list was cleared first, so a failed allocation leaves no percentiles at all.
        list.assign(values, values + count);
    } catch (const std::bad_alloc&) {
        list.clear();
        return false;
    }
    std::stable_sort(list.begin(), list.end());   // equal values (0 and -0) keep their order
    consolePrint("Configured %u percentiles\r\n", count);
    return true;
}

// 60 is stored as 0, so confirming -i 60 prints "Using 0min". A refused value such as 45 leaves
// the field unchanged.
bool setStatisticsInterval(structRunOptions& options, unsigned minutes)
{
    if (minutes == 60)
        minutes = 0;
    switch (minutes) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 10: case 15: case 20: case 30:
        options.statisticsInterval = minutes;
        consolePrint("Using %umin statistics interval length\r\n", minutes);
        return true;
    default:
        return false;
    }
}

// Uses the same 60-to-0 storage as the statistics interval. A refused value leaves the optional
// field as it was, which may be empty.
bool setLeqInterval(structRunOptions& options, unsigned seconds)
{
    if (seconds == 60)
        seconds = 0;
    switch (seconds) {
    case 0: case 1: case 2: case 4: case 10: case 20: case 30:
        options.leqInterval = seconds;
        consolePrint("Using %umin Leq interval length\r\n", seconds);
        return true;
    default:
        return false;
    }
}

// Each of these octave setters prints a confirmation line every time it is called, including from
// initialiseRunOptions.
void setOctaveType(structRunOptions& options, BandSet bandSet)
{
    options.octave.bandSet = bandSet;
    consolePrint("Enabled octave filter bank\r\n");
}

void setOctaveTimeWeighting(structRunOptions& options, TimeWeighting weighting)
{
    options.octave.timeWeighting = weighting;
    consolePrint("Using %s time weighting\r\n", longName(weighting));
}

void setOctaveFrequencyWeighting(structRunOptions& options, FrequencyWeighting weighting)
{
    options.octave.frequencyWeighting = weighting;
    consolePrint("Using %s frequency weighting\r\n", longName(weighting));
}

// Low-pass and high-pass set only edges[0], leaving edges[1] as it was. All-pass leaves both edges
// unchanged.
void setAuxFilter(structRunOptions& options, FilterType type, const float edges[2], FrequencyWeighting frequencyWeighting,
                  TimeWeighting timeWeighting)
{
    auto& aux = options.aux;
    aux.frequencyWeighting = frequencyWeighting;
    aux.timeWeighting = timeWeighting;
    aux.filterType = type;
    if (type == FilterType::BandPass || type == FilterType::BandStop) {
        aux.edges[0] = edges[0];
        aux.edges[1] = edges[1];
    } else if (type == FilterType::LowPass || type == FilterType::HighPass) {
        aux.edges[0] = edges[0];
    }
    consolePrint("Enabled aux filter bank\r\n");
}

// Only exact nominal values match: 316 is found at index 11, but 315 is not found. The which value
// of 0 or 1 selects the lower or upper edge of the matched band.
bool lookUpBandFrequency(long frequency, unsigned which, float& edge)
{
    for (unsigned i = 0; i < kNominalBandCount; ++i) {
        if (static_cast<long>(kNominalBandFrequencies[i]) == frequency) {
            edge = bandEdgeHz(i + which);
            return true;
        }
    }
    return false;
}

// The output is reset to A first, so a refused word still leaves A. The word must be non-null,
// which every caller checks.
bool parseFrequencyWeighting(const char* word, FrequencyWeighting& weighting)
{
    weighting = FrequencyWeighting::A;
    if (strcasecmp(word, "A") == 0) {
        weighting = FrequencyWeighting::A;
    } else if (strcasecmp(word, "C") == 0) {
        weighting = FrequencyWeighting::C;
    } else if (strcasecmp(word, "Z") == 0) {
        weighting = FrequencyWeighting::Z;
    } else {
        consolePrint("ERROR - %s is an invalid frequency weighting - Using default\r\n", word);
        return false;
    }
    return true;
}

// Like parseFrequencyWeighting, a refused word leaves F, and the word must be non-null.
bool parseTimeWeighting(const char* word, TimeWeighting& weighting)
{
    weighting = TimeWeighting::F;
    if (strcasecmp(word, "F") == 0) {
        weighting = TimeWeighting::F;
    } else if (strcasecmp(word, "S") == 0) {
        weighting = TimeWeighting::S;
    } else if (strcasecmp(word, "N") == 0) {
        weighting = TimeWeighting::N;
    } else {
        consolePrint("ERROR - %s is an invalid time weighting - Using default\r\n", word);
        return false;
    }
    return true;
}

// Accepts an optional '+' when allowPlus is set, one or more digits, and optionally '.' with
// exactly one digit at the end. "1.5" gives 15. "1.25", ".5" and "5." are refused.
bool readTenths(const char* word, uint32_t maxTenths, bool allowPlus, uint32_t& tenths, bool& plus)
{
    plus = allowPlus && word[0] == '+';
    const char* p = word + (plus ? 1 : 0);
    uint64_t value = 0;
    unsigned digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        // This check inside the loop compares whole units with a limit in tenths. It is looser
        // than the final check, but it stops the value growing without bound on a long string of
        // digits.
        if (value > maxTenths)
            return false;
    }
    value *= 10;
    if (*p == '.' && p[1] >= '0' && p[1] <= '9' && p[2] == '\0') {
        value += static_cast<uint64_t>(p[1] - '0');
        p += 2;
    }
    // The exact limit check. With a limit of 2000, "201" becomes 2010 and is refused.
    if (digits == 0 || *p != '\0' || value > maxTenths)
        return false;
    tenths = static_cast<uint32_t>(value);
    return true;
}

// Example: relative 100 tenths gives "L90 + 10.0 dB", and absolute 650 gives "65.0 dB".
std::string eventThresholdText(const structEventSettings& events)
{
    char text[32];
    std::snprintf(text, sizeof text, events.relative ? "L90 + %.1f dB" : "%.1f dB", events.thresholdTenths / 10.0);
    return text;
}

// The path is checked by entering it, and then the current directory is read back to get its
// absolute form. The earlier current directory is remembered and restored whatever the outcome.
// options.outputDirectory changes only on success.
Status createOutputDirectory(structRunOptions& options, const char* path, std::vector<std::string>& created)
{
    // Every missing part is made; something that already exists must be a directory we can
    // enter: results are never written into whatever directory happens to be current.
    Status made = createDirectoryPath(path, created);
    if (!made.isOk())
        return made;
    std::string remembered;
    std::string full;
    if (Status current = getCurrentDirectory(remembered); !current.isOk())
        return current;
    if (Status entered = setCurrentDirectory(path); !entered.isOk())
        return entered;
    Status accepted;
    // A failure to read the current directory is reported as ENAMETOOLONG, the same as a path that
    // is too long.
    if (!getCurrentDirectory(full).isOk() || full.size() > kMaxOutputPathChars) {
        accepted = Status::ioError(path, ENAMETOOLONG);
    } else {
        if (full.empty() || full.back() != '/')
            full += '/';
        options.outputDirectory = full;
    }
    // The status of restoring the current directory is not checked.
    static_cast<void>(setCurrentDirectory(remembered.c_str()));
    // Directories made only to be refused are not left behind (as far as they can be).
    if (!accepted.isOk())
        removeCreatedDirectories(created);
    return accepted;
}

// Works in reverse order of creation, so the deepest directories go before their parents. A failed
// removal, such as of a directory that is not empty, is ignored. The list is cleared, so a second
// call does nothing.
void removeCreatedDirectories(std::vector<std::string>& created)
{
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        static_cast<void>(removeDirectory(it->c_str()));
    created.clear();
}

// Passed as an argument to "%s" rather than used as the format string.
void printUsage()
{
    consolePrint("%s", kUsageText);
}
