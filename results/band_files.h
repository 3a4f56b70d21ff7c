// The octave band files: one statistics file per octave (12) or third-octave (36) band, rows from
// the audio. Rows are written only by the flush of the results, under its mutex.
#pragma once

#include <cstdint>

#include "results/header_info.h"
#include "statistics/interval_result.h"

// At session start: closes any band file left open and sets the band count (36 gives the
// third-octave set, any other count the 12 octaves).
void configureBandFiles(uint32_t bandCount);

// Creates every band file: "<out><name>_<band>.csv", or in bin mode
// "<out><name>/<1OCT|3OCT><band>_<fw>_<interval>_<tw>.csv". Stops at the first file that cannot
// be created (after the message) and returns false; files already created stay open.
bool openBandFiles(const structOutputNaming& naming, uint32_t frequencyWeighting, uint32_t statisticsInterval,
                   uint32_t timeWeighting);

// Header block and column header of every band file, with the header's band weightings.
// Returns 1 when all were written in full; stops at the first failure.
int writeBandHeaders(const structHeaderInfo& header);

// One row of band i (time with seconds, no error marker). Returns 1 when written in full or when
// that file is not open, 0 when the band does not exist or the write fell short.
int writeBandRow(const structIntervalResult& result, uint32_t band);

void closeBandFiles();
