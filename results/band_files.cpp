/*
 * Keeps one ResultFile per band, entry i for band i, and drives them together: open creates the
 * files in band order, writeHeaders gives each the shared header block under its own band title,
 * writeRow routes a result to its band's file and skips files that were never opened, and failure
 * folds every file's failure into the first.
 */
#include "results/band_files.h"

#include "results/text_format.h"

BandFiles::BandFiles(BandSet bandSet)
    : bandSet_(bandSet == BandSet::ThirdOctave ? bandSet : BandSet::Octave), files_(bandCount(bandSet_))
{
}

Status BandFiles::open(const structOutputNaming& naming, FrequencyWeighting frequencyWeighting,
                       uint32_t statisticsInterval, TimeWeighting timeWeighting)
{
    createSessionFolder(naming);
    const std::string prefix = resultNamePrefix(naming);
    for (uint32_t i = 0; i < files_.size(); ++i) {
        std::string name = prefix;
        if (naming.binMode)
            appendFormat(name, "%s%s_%s_%u_%s%s", bandSetFileTag(bandSet_), bandName(bandSet_, i),
                         shortName(frequencyWeighting), printedInterval(statisticsInterval),
                         shortName(timeWeighting), kCsvExtension);
        else
            appendFormat(name, "_%s%s", bandName(bandSet_, i), kCsvExtension);
        if (Status opened = files_[i].open(name); !opened.isOk())
            return opened;
    }
    return Status::ok();
}

bool BandFiles::writeHeaders(const structHeaderInfo& header)
{
    structHeaderLines lines;
    lines.frequencyWeighting = longName(header.bandFrequencyWeighting);
    lines.timeAveraging = longName(header.bandTimeWeighting);
    const std::string columns = formatStatisticsColumns(header.percentiles, false);
    bool ok = true;
    for (uint32_t i = 0; i < files_.size(); ++i) {
        lines.titleLine = bandTitle(bandName(bandSet_, i));
        // The write comes before `&& ok`, so a failed earlier file does not keep later files from
        // getting their header. The extra line counted is the column header.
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
