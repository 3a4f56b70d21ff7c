// The filtered channel file: the statistics of the extra filtered channel (low-pass, high-pass,
// band-pass, band-stop or all-pass) per interval, with an Lpeak column. Rows are written only by
// the flush of the results, under its mutex.
#pragma once

#include <cstdint>

#include "results/header_info.h"
#include "results/meter_vocabulary.h"
#include "results/result_file.h"
#include "statistics/interval_result.h"

class FilteredFile {
public:
    // Creates "<out><name>_<type>.csv", or in bin mode
    // "<out><name>/<type>-<edge1>-<edge2>_<fw>_<interval>_<tw>.csv" where an edge the filter type
    // does not use prints 0. The failure, after the message, when it cannot be created.
    Status open(const structOutputNaming& naming, const structAuxSettings& aux, uint32_t statisticsInterval);
    // Header block and column header with the channel's weightings. False when the file is not open
    // or the write fell short.
    bool writeHeader(const structHeaderInfo& header, const structAuxSettings& aux);
    // One interval row. True when written in full or when no file is open.
    bool writeRow(const structIntervalResult& result);
    // A failed close is kept in failure() (and said).
    void close() { static_cast<void>(file_.close()); }
    // The file's first failure (open, write or close); ok when none.
    const Status& failure() const { return file_.failure(); }

private:
    ResultFile file_;
};
