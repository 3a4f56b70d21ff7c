// The general statistics file: one row per statistics interval with the broadband results of the
// logger's level records. Written by the run thread only.
#pragma once

#include <cstdint>

#include "results/header_info.h"
#include "results/meter_vocabulary.h"
#include "results/result_file.h"
#include "statistics/interval_result.h"

class GeneralFile {
public:
    // Creates the session's file: "<out><name>.csv", or in bin mode
    // "<out><name>/GEN_<fw>_<interval>_<tw>.csv". The failure, after "Unable to open %s : %s".
    Status open(const structOutputNaming& naming, FrequencyWeighting frequencyWeighting, uint32_t statisticsInterval,
              TimeWeighting generalTimeWeighting);
    // Header block and column header. False when the file is not open or the write fell short.
    bool writeHeader(const structHeaderInfo& header, TimeWeighting generalTimeWeighting);
    // One interval row. True when written in full or when no file is open.
    bool writeRow(const structIntervalResult& result);
    // A failed close is kept in failure() (and said).
    void close() { static_cast<void>(file_.close()); }
    // The file's first failure (open, write or close); ok when none.
    const Status& failure() const { return file_.failure(); }

private:
    ResultFile file_;
};
