// The octave band files of one session: one statistics file per octave (12) or third-octave (36)
// band, rows from the audio. Rows are written only by the flush of the results, under its mutex.
#pragma once

#include <cstdint>
#include <vector>

#include "results/header_info.h"
#include "results/meter_vocabulary.h"
#include "results/result_file.h"
#include "statistics/interval_result.h"

class BandFiles {
public:
    // The third-octave set gives 36 files, any other the 12 octaves.
    explicit BandFiles(BandSet bandSet);

    // Creates every band file: "<out><name>_<band>.csv", or in bin mode
    // "<out><name>/<1OCT|3OCT><band>_<fw>_<interval>_<tw>.csv". Stops at the first file that cannot
    // be created (after the message) and returns its failure; files already created stay open.
    Status open(const structOutputNaming& naming, FrequencyWeighting frequencyWeighting, uint32_t statisticsInterval,
              TimeWeighting timeWeighting);

    // Header block and column header of every band file, with the header's band weightings. True
    // when all were written in full; a file that fails costs no other file its header.
    bool writeHeaders(const structHeaderInfo& header);

    // One row of band i (time with seconds, no error marker). True when written in full or when
    // that file is not open; false when the band does not exist or the write fell short.
    bool writeRow(const structIntervalResult& result, uint32_t band);

    // A failed close is kept in failure() (and said).
    void close();
    // The first failure of the band files (open, write or close); ok when none.
    Status failure() const;

private:
    BandSet bandSet_ = BandSet::Octave;
    std::vector<ResultFile> files_;   // entry i is band i's file
};
