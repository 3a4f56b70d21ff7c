#include "results/filtered_file.h"

#include "results/text_format.h"
#include "sonalib/fweight.h"
#include "sonalib/tweight.h"

namespace {

FileHandle filteredFile = kInvalidHandle;   // written under the results mutex

const char* const kFilterTypeNames[] = {"ERR", "LPF", "HPF", "BPF", "BSF", "IIR", "APF"};

// An edge frequency in a file name, cut to a whole number of hertz.
unsigned edgeHz(float edge)
{
    if (!(edge >= 0.0F))
        return 0;
    if (edge >= 4294967040.0F)
        return 4294967040U;
    return static_cast<unsigned>(edge);
}

} // namespace

const char* filterTypeName(uint32_t filterType)
{
    return filterType < sizeof kFilterTypeNames / sizeof kFilterTypeNames[0] ? kFilterTypeNames[filterType] : "ERR";
}

int openFilteredFile(const structOutputNaming& naming, const structAuxSettings& aux, uint32_t statisticsInterval)
{
    closeFilteredFile();
    std::string name = resultNamePrefix(naming);
    if (naming.binMode) {
        // Low- and high-pass filters have one edge, band-pass and band-stop two, all-pass none;
        // an unused edge field may hold a value left by an earlier option, so it prints 0.
        const bool firstUsed = aux.filterType >= 1 && aux.filterType <= 4;
        const bool secondUsed = aux.filterType == 3 || aux.filterType == 4;
        appendFormat(name, "%s-%u-%u_%s_%u_%s.csv", filterTypeName(aux.filterType),
                     firstUsed ? edgeHz(aux.edges[0]) : 0U, secondUsed ? edgeHz(aux.edges[1]) : 0U,
                     Sonalib::FWeight::shortName(aux.frequencyWeighting), printedInterval(statisticsInterval),
                     Sonalib::TWeight::shortName(aux.timeWeighting));
    } else {
        appendFormat(name, "_%s.csv", filterTypeName(aux.filterType));
    }
    filteredFile = openResultFile(name);
    return filteredFile != kInvalidHandle ? 1 : 0;
}

int writeFilteredHeader(const structHeaderInfo& header, const structAuxSettings& aux)
{
    if (filteredFile == kInvalidHandle)
        return 0;
    structHeaderLines lines;
    lines.titleLine = kLoggerTitle;
    appendFormat(lines.titleLine, " - %s Results", filterTypeName(aux.filterType));
    lines.frequencyWeighting = Sonalib::FWeight::longName(aux.frequencyWeighting);
    lines.timeAveraging = Sonalib::TWeight::longName(aux.timeWeighting);
    lines.shortTermLeqLength = "Not Applicable";
    const std::string text = formatHeaderBlock(header, lines) + formatStatisticsColumns(header.percentiles, true);
    return writeWhole(filteredFile, text) ? 1 : 0;
}

int writeFilteredRow(const structIntervalResult& result)
{
    if (filteredFile == kInvalidHandle)
        return 1;
    return writeWhole(filteredFile, formatStatisticsRow(result, RowTime::HourMinute, true, false)) ? 1 : 0;
}

void closeFilteredFile()
{
    closeFile(filteredFile);
}
