// The general statistics file: one row per statistics interval with the broadband results of the
// logger's level records. Written by the run thread only.
#pragma once

#include <cstdint>

#include "results/header_info.h"
#include "statistics/interval_result.h"

// Creates the session's general statistics file (closing one left open): "<out><name>.csv", or in
// bin mode "<out><name>/GEN_<fw>_<interval>_<tw>.csv". Returns 1 when open, else 0 after printing
// "Unable to open %s : %u".
int openGeneralFile(const structOutputNaming& naming, uint32_t frequencyWeighting, uint32_t statisticsInterval,
                    uint32_t generalTimeWeighting);

// Header block and column header. Returns 1 when written in full, 0 when the file is not open or
// the write fell short. The first failed write of a file prints "Unable to write %s : %u".
int writeGeneralHeader(const structHeaderInfo& header, uint32_t generalTimeWeighting);

// One interval row. Returns 1 when written in full or when no file is open, 0 when the write fell
// short.
int writeGeneralRow(const structIntervalResult& result);

void closeGeneralFile();
