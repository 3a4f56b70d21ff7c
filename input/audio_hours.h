// The clock hours for which a session writes hourly level files, told from its audio files'
// names and lengths (the wave headers and file sizes) without reading a sample. Runs that share
// the sessions of one survey use it to agree, before any audio is read, which session leaves
// each hourly file.
#pragma once

#include <cstdint>
#include <vector>

#include "input/session.h"

// The clock hours (clockHourKey), ascending, whose hourly level file the session writes.
//
// A level record is stamped with the end of its 100 ms, so audio from s to e gives the records
// s + 0.1 s to e, and the record e belongs to the hour of e: audio that ends on the hour still
// writes a one-row file for the next hour. Every record with audio reaches the hourly files: its
// work item is handed over at its interval's end, before a gap, at a triggered recording's end or
// at the session's end. The records of a triggered session run from the session's start to its
// end.
//
// The audio of a session that is not triggered is taken to hold level records wherever it
// lies, as the logger writes them; where level records are missing while audio is not, or an
// audio file cannot be read, the hours can differ from what the run writes.
std::vector<uint64_t> hourlyFileHours(const structSession& session);
