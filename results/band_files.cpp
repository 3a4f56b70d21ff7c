#include "results/band_files.h"

#include "results/text_format.h"
#include "sonalib/fweight.h"
#include "sonalib/octave_filter.h"
#include "sonalib/tweight.h"

BandFiles::BandFiles(uint32_t bandCount) : thirdOctaves_(bandCount == 36), files_(thirdOctaves_ ? 36 : 12) {}

const char* BandFiles::bandName(uint32_t band) const
{
    return thirdOctaves_ ? Sonalib::OctaveFilter::getThirdName(band) : Sonalib::OctaveFilter::getFullName(band);
}

bool BandFiles::open(const structOutputNaming& naming, uint32_t frequencyWeighting, uint32_t statisticsInterval,
                     uint32_t timeWeighting)
{
    const std::string prefix = resultNamePrefix(naming);
    for (uint32_t i = 0; i < files_.size(); ++i) {
        std::string name = prefix;
        if (naming.binMode)
            appendFormat(name, "%s%s_%s_%u_%s.csv", thirdOctaves_ ? "3OCT" : "1OCT", bandName(i),
                         Sonalib::FWeight::shortName(frequencyWeighting), printedInterval(statisticsInterval),
                         Sonalib::TWeight::shortName(timeWeighting));
        else
            appendFormat(name, "_%s.csv", bandName(i));
        if (!files_[i].open(name).isOk())
            return false;
    }
    return true;
}

bool BandFiles::writeHeaders(const structHeaderInfo& header)
{
    structHeaderLines lines;
    lines.frequencyWeighting = Sonalib::FWeight::longName(header.bandFrequencyWeighting);
    lines.timeAveraging = Sonalib::TWeight::longName(header.bandTimeWeighting);
    lines.shortTermLeqLength = "Not Applicable";
    const std::string columns = formatStatisticsColumns(header.percentiles, false);
    bool ok = true;
    for (uint32_t i = 0; i < files_.size(); ++i) {
        lines.titleLine = kLoggerTitle;
        appendFormat(lines.titleLine, " - %s Octave Band Results", bandName(i));
        ok = files_[i].writeHeader(formatHeaderBlock(header, lines) + columns, kHeaderBlockLines + 1).isOk() && ok;
    }
    return ok;
}

bool BandFiles::writeRow(const structIntervalResult& result, uint32_t band)
{
    if (band >= files_.size())
        return false;
    if (!files_[band].isOpen())
        return true;
    return files_[band].writeRow(formatStatisticsRow(result, RowTime::HourMinuteSecond, false, false)).isOk();
}

void BandFiles::close()
{
    for (ResultFile& file : files_)
        static_cast<void>(file.close());
}

Status BandFiles::failure() const
{
    Status first;
    for (const ResultFile& file : files_)
        first.update(file.failure());
    return first;
}
