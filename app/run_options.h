// The run options: their defaults, the command-line parser that fills them, the setters that
// validate and report each setting, and the usage text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sonalib/meter_settings.h"

struct structRunOptions {
    std::string outputDirectory;          // full path of the -d directory, ending in '/'
    uint32_t outputDirectoryValid = 0;
    std::vector<float> percentiles;       // always sorted ascending
    uint32_t statisticsInterval = 15;     // minutes; 0 stands for 60
    uint32_t leqInterval = 99;            // seconds; 0 stands for 60; 99 = Leq series off
    uint32_t generalFrequencyWeighting = 1;
    uint32_t generalTimeWeighting = 2;    // set for every session from its time weighting
    structOctaveSettings octave;
    structAuxSettings aux;

    uint32_t triggerHandling = 0;         // 0 Split, 1 Continual
    uint32_t binMode = 0;                 // -bin: per-session folders, progress over the pipe
    uint32_t hourlySummary = 0;           // -csv: hourly level files from the audio
    std::string pipeName;                 // -npn
};

// The one instance of the run.
extern structRunOptions gRunOptions;

// What the parser asks of session discovery; the program installs the real operations,
// tests may install their own.
struct structDiscoveryHooks {
    int (*addSearchPath)(const char* path) = nullptr;
    void (*setRecursiveSearch)() = nullptr;
    void (*enableAudioFiles)() = nullptr;
    void (*resetSessionSearch)() = nullptr;
};
void setDiscoveryHooks(const structDiscoveryHooks& hooks);

// Nominal band frequencies accepted by the extra filter options, and the 31 band edges
// 10^(1.35 + 0.1·k) Hz: band i runs from edge i to edge i + 1.
constexpr unsigned kNominalBandCount = 30;
extern const unsigned kNominalBandFrequencies[kNominalBandCount];
float bandEdgeHz(unsigned k);

int initialiseProgram();
void releaseProgram();
int parseCommandLine(int argc, char** argv);
void printUsage();

int setPercentileList(const float* values, unsigned count);
int setStatisticsInterval(unsigned minutes);
int setLeqInterval(unsigned seconds);
void setGeneralWeighting(unsigned code);
void setOctaveType(unsigned type);
void setOctaveTimeWeighting(unsigned code);
void setOctaveFrequencyWeighting(unsigned code);
void setAuxFilter(unsigned type, const float edges[2], const unsigned indexes[2], unsigned frequencyWeighting,
                  unsigned timeWeighting);
int lookUpBandFrequency(long frequency, unsigned which, float& edge, unsigned& index);
int parseFrequencyWeighting(const char* word, unsigned& code);
int parseTimeWeighting(const char* word, unsigned& code);
void setTriggerHandling(unsigned handling);
int createOutputDirectory(const char* path);
void setBinMode();
void setHourlySummary();
