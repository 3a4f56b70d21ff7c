// The rating file: per statistics interval with audio, its tonal screening, tonal audibility,
// most prominent impulse and rating level. Rows are written only by the flush of the work queue's
// results, in time order.
#pragma once

#include <cstdint>
#include <string>

#include "results/header_info.h"
#include "results/result_file.h"
#include "statistics/rating.h"

class RatingFile {
public:
    // Creates "<out><name>_RATING.csv", or in bin mode "<out><name>/RATING_<interval>.csv"; the
    // failure (said once) when it cannot be created.
    Status open(const structOutputNaming& naming, uint32_t statisticsInterval);
    bool isOpen() const { return file_.isOpen(); }
    // Header block and column header. False when the file is not open or the write fell short.
    bool writeHeader(const structHeaderInfo& header);
    // One interval row. True when written in full or when no file is open.
    bool writeRow(const structRatingRow& row);
    void close() { static_cast<void>(file_.close()); }
    const Status& failure() const { return file_.failure(); }

private:
    ResultFile file_;
};

// One row of the rating file, "\r\n" included: empty tone fields when no tone stands out, empty
// impulse fields when LpAF never rose faster than 10 dB/s.
std::string formatRatingRow(const structRatingRow& row);
