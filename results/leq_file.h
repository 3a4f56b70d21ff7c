// The Leq files: the broadband Leq series (one level per row) and, with the filter bank on, the
// band Leq series (one level per band per row). Both continue in numbered part files when they
// reach the line limit. Rows come from the run thread and from workers; one mutex serialises
// every header and row of both files.
#pragma once

#include <cstdint>
#include <string>

#include "results/header_info.h"
#include "statistics/interval_result.h"

// Lines per file, header included, before a file continues in the next part file.
constexpr uint32_t kLeqLineLimit = 1'048'576;

// At session start: closes both files and forgets their names and headers; the band count of the
// Leq files becomes 36 for a 36-band filter bank, 12 for any other nonzero count, 1 when it is off.
void resetLeqFiles(uint32_t filterBankBandCount);

// Creates the broadband file "<out><name>_LEQ.csv" and, with the filter bank on, the band file
// "<out><name>_LEQ1OCT.csv" or "_LEQ3OCT.csv"; in bin mode "<out><name>/LEQ<suffix>_<fw>_<leq
// interval>_<tw>.csv". Returns 1 when every file needed is open, else 0 (after the message).
int openLeqFiles(const structOutputNaming& naming, uint32_t leqInterval, uint32_t generalFrequencyWeighting,
                 uint32_t generalTimeWeighting, uint32_t bandFrequencyWeighting, uint32_t bandTimeWeighting);

// Header blocks and column headers of the open files. extraChannelName names the extra filtered
// channel's level column in the band file ("LPF" ...); empty when that channel is off.
// Returns 1 when every header needed was written in full.
int writeLeqHeaders(const structHeaderInfo& header, const std::string& extraChannelName);

// One row: one level goes to the broadband file, several to the band file, none nowhere.
// Thread-safe. Returns 1 when the row was written in full.
int writeLeqRow(const structLeqRow& row);

void closeBroadbandLeqFile();
void closeBandLeqFile();

// Test hooks: a lower line limit (at least 22: the header and one row), and the part numbers as
// they are when the program starts.
void setLeqLineLimit(uint32_t lines);
void restartLeqPartNumbers();
