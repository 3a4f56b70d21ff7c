// The Leq files of one session: the broadband Leq series (one level per row) and, with the filter
// bank on, the band Leq series (one level per band per row). Both continue in numbered part files
// when they reach the line limit. Rows come from the run thread and from workers; one mutex
// serialises every header and row of both files.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "results/header_info.h"
#include "results/meter_vocabulary.h"
#include "results/result_file.h"
#include "statistics/interval_result.h"

// Lines per file, header included, before a file continues in the next part file.
constexpr uint32_t kLeqLineLimit = 1'048'576;

// Part numbers of the Leq files, counted up over the whole run: a session's part file carries on
// from the numbers of the sessions before it.
struct structLeqPartNumbers {
    uint32_t broadband = 0;
    uint32_t band = 0;
};

class LeqFiles {
public:
    // The band file has a level per band of the filter bank's set, none when the bank is off.
    // lineLimit is at least 22 (the header and one row).
    LeqFiles(BandSet filterBankBands, structLeqPartNumbers& parts, uint32_t lineLimit = kLeqLineLimit);

    // Creates the broadband file "<out><name>_LEQ.csv" and, with the filter bank on, the band file
    // "<out><name>_LEQ1OCT.csv" or "_LEQ3OCT.csv"; in bin mode "<out><name>/LEQ<suffix>_<fw>_<leq
    // interval>_<tw>.csv". Ok when every file needed is open, else the first failure (after the message).
    Status open(const structOutputNaming& naming, uint32_t leqIntervalSeconds, FrequencyWeighting generalFrequencyWeighting,
              TimeWeighting generalTimeWeighting, FrequencyWeighting bandFrequencyWeighting,
              TimeWeighting bandTimeWeighting);

    // Header blocks and column headers of the open files. extraChannelName names the extra filtered
    // channel's level column in the band file ("LPF" ...); empty when that channel is off. True when
    // every header needed was written in full; one file's failure does not keep the other's header.
    bool writeHeaders(const structHeaderInfo& header, const std::string& extraChannelName);

    // One row: one level goes to the broadband file, several to the band file, none nowhere.
    // Thread-safe. True when the row was written in full.
    bool writeRow(const structLeqRow& row);

    // A failed close is kept in failure() (and said).
    void closeBroadband();
    void closeBand();
    // The first failure of the two files (open, write or close); ok when none.
    Status failure() const;

private:
    mutable std::mutex mutex_;   // guards both files
    ResultFile broadband_;
    ResultFile band_;
    BandSet bandSet_ = BandSet::None;   // the band file's bands; none: no band file
};
