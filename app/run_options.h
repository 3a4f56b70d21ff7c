// The run options: their defaults, the command-line parser that fills them, the setters that
// validate and report each setting, and the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "results/meter_vocabulary.h"
#include "statistics/noise_events.h"

enum class TriggerHandling : uint32_t { Split = 0, Continual = 1 };


// Built by the parser; nothing changes it afterwards.
struct structRunOptions {
    std::string outputDirectory;          // full path of the -d directory, ending in '/'
    std::vector<float> percentiles;       // always sorted ascending
    uint32_t statisticsInterval = 15;     // minutes; 0 stands for 60
    std::optional<uint32_t> leqInterval;  // seconds; 0 stands for 60; empty: Leq series off
    FrequencyWeighting generalFrequencyWeighting = FrequencyWeighting::A;   // -w: A or C
    structOctaveSettings octave;
    structAuxSettings aux;

    TriggerHandling triggerHandling = TriggerHandling::Split;
    bool binMode = false;                 // -bin: per-session folders, progress over the pipe
    bool hourlySummary = false;           // -csv: hourly level files from the audio
    std::string pipeName;                 // -npn
    std::optional<structEventSettings> events;   // -events; empty: no event detection
    bool rating = false;                  // -rating: tones, impulses and LAr per interval
};

// What the parser asks of session discovery as it reads the words.
class SessionSearchRequests {
public:
    virtual ~SessionSearchRequests() = default;
    // False when the path could not be taken (memory).
    virtual bool addSearchPath(const char* path) = 0;
    virtual void setRecursiveSearch() = 0;
    virtual void enableAudioFiles() = 0;
};

// Nominal band frequencies accepted by the extra filter options, and the 31 band edges
// 10^(1.35 + 0.1·k) Hz: band i runs from edge i to edge i + 1.
constexpr unsigned kNominalBandCount = 30;
extern const unsigned kNominalBandFrequencies[kNominalBandCount];
float bandEdgeHz(unsigned k);

// The defaults, each announced as the parser's setters do. False when they cannot be set.
bool initialiseRunOptions(structRunOptions& options);
// What the parser noticed besides the options: whether every option word was taken as given,
// and the directories it made for -d.
struct structCommandLineFindings {
    bool exact = true;   // no option word or value refused or incomplete, every search path a directory
    std::vector<std::string> createdDirectories;
};

// Reads the command line into options. False when it is refused (the caller shows the usage).
bool parseCommandLine(int argc, char** argv, SessionSearchRequests& search, structRunOptions& options,
                      structCommandLineFindings* findings = nullptr);
void printUsage();

bool setPercentileList(structRunOptions& options, const float* values, unsigned count);
bool setStatisticsInterval(structRunOptions& options, unsigned minutes);
bool setLeqInterval(structRunOptions& options, unsigned seconds);
void setOctaveType(structRunOptions& options, BandSet bandSet);
void setOctaveTimeWeighting(structRunOptions& options, TimeWeighting weighting);
void setOctaveFrequencyWeighting(structRunOptions& options, FrequencyWeighting weighting);
void setAuxFilter(structRunOptions& options, FilterType type, const float edges[2], FrequencyWeighting frequencyWeighting,
                  TimeWeighting timeWeighting);
bool lookUpBandFrequency(long frequency, unsigned which, float& edge);
// A weighting's letter, either case ("A", "c", "Z"; "F", "s", "N"). False, after the message,
// for another word (weighting then holds the default, A or F).
bool parseFrequencyWeighting(const char* word, FrequencyWeighting& weighting);
bool parseTimeWeighting(const char* word, TimeWeighting& weighting);
// A level or duration in tenths: digits with at most one decimal ("65", "7.5"), at most maxTenths;
// with allowPlus a leading '+' is taken and reported. False for anything else.
bool readTenths(const char* word, uint32_t maxTenths, bool allowPlus, uint32_t& tenths, bool& plus);
// How the event settings print: "65.0 dB" or "L90 + 7.5 dB".
std::string eventThresholdText(const structEventSettings& events);
// Creates the output directory and every missing directory above it, and stores its full path.
// created receives the directories made. On failure nothing made stays, and the status names
// the part that could not be made or entered (ENOTDIR: it exists and is not a directory;
// ENAMETOOLONG: its full path is too long).
Status createOutputDirectory(structRunOptions& options, const char* path, std::vector<std::string>& created);
// Removes the directories that createOutputDirectory made, innermost first, where still empty.
void removeCreatedDirectories(std::vector<std::string>& created);
