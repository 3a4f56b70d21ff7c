#include "results/filtered_file.h"

#include "results/text_format.h"

namespace {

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

Status FilteredFile::open(const structOutputNaming& naming, const structAuxSettings& aux, uint32_t statisticsInterval)
{
    createSessionFolder(naming);
    std::string name = resultNamePrefix(naming);
    if (naming.binMode) {
        // Low- and high-pass filters have one edge, band-pass and band-stop two, all-pass none;
        // an unused edge field may hold a value left by an earlier option, so it prints 0.
        const bool secondUsed = aux.filterType == FilterType::BandPass || aux.filterType == FilterType::BandStop;
        const bool firstUsed =
            secondUsed || aux.filterType == FilterType::LowPass || aux.filterType == FilterType::HighPass;
        appendFormat(name, "%s-%u-%u_%s_%u_%s%s", filterTypeName(aux.filterType),
                     firstUsed ? edgeHz(aux.edges[0]) : 0U, secondUsed ? edgeHz(aux.edges[1]) : 0U,
                     shortName(aux.frequencyWeighting), printedInterval(statisticsInterval),
                     shortName(aux.timeWeighting), kCsvExtension);
    } else {
        appendFormat(name, "_%s%s", filterTypeName(aux.filterType), kCsvExtension);
    }
    return file_.open(name);
}

bool FilteredFile::writeHeader(const structHeaderInfo& header, const structAuxSettings& aux)
{
    structHeaderLines lines;
    lines.titleLine = channelTitle(filterTypeName(aux.filterType));
    lines.frequencyWeighting = longName(aux.frequencyWeighting);
    lines.timeAveraging = longName(aux.timeWeighting);
    return file_.writeHeader(formatHeaderBlock(header, lines) + formatStatisticsColumns(header.percentiles, true),
                             kHeaderBlockLines + 1).isOk();
}

bool FilteredFile::writeRow(const structIntervalResult& result)
{
    if (!file_.isOpen())
        return true;
    return file_.writeRow(formatStatisticsRow(result, RowTime::HourMinute, true, false)).isOk();
}
