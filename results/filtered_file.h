// The filtered channel file: the statistics of the extra filtered channel (low-pass, high-pass,
// band-pass, band-stop or all-pass) per interval, with an Lpeak column. Rows are written only by
// the flush of the results, under its mutex.
#pragma once

#include <cstdint>

#include "results/header_info.h"
#include "sonalib/meter_settings.h"
#include "statistics/interval_result.h"

// Name of a filter type: "ERR", "LPF", "HPF", "BPF", "BSF", "IIR", "APF" for 0 to 6, "ERR" beyond.
const char* filterTypeName(uint32_t filterType);

// Creates "<out><name>_<type>.csv", or in bin mode "<out><name>/<type>-<edge1>-<edge2>_<fw>_<interval>_<tw>.csv"
// where an edge the filter type does not use prints 0. Returns 1 when open, else 0 (after the message).
int openFilteredFile(const structOutputNaming& naming, const structAuxSettings& aux, uint32_t statisticsInterval);

// Header block and column header with the channel's weightings. Returns 1 when written in full,
// 0 when the file is not open or the write fell short.
int writeFilteredHeader(const structHeaderInfo& header, const structAuxSettings& aux);

// One interval row. Returns 1 when written in full or when no file is open, 0 when the write fell
// short.
int writeFilteredRow(const structIntervalResult& result);

void closeFilteredFile();
