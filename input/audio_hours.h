// The clock hours for which a session writes hourly level files, told from its audio files'
// names and lengths (the wave headers and file sizes) without reading a sample. Runs that share
// the sessions of one survey use it to agree, before any audio is read, which session leaves
// each hourly file.
#pragma once

#include <cstdint>
#include <vector>

#include "input/session.h"

// What decides, besides the audio, which records of a session reach the hourly files.
struct structHourRule {
    uint32_t statisticsMinutes = 15;   // statistics interval; 0 stands for one hour
    bool splitTriggered = true;        // triggered sessions hand their audio over at interval ends too
};

// A clock hour as one number, yyyymmddhh.
uint32_t clockHourKey(uint32_t year, uint32_t month, uint32_t day, uint32_t hour);

// The clock hours, ascending, whose hourly level file the session writes.
//
// A level record is stamped with the end of its 100 ms, so audio from s to e gives the records
// s + 0.1 s to e, and the record e belongs to the hour of e: audio that ends on the hour still
// writes a one-row file for the next hour. Records reach the hourly files only when the work
// item holding them is handed over: at a statistics interval boundary that a record stands on
// or, for a triggered session, at the first record after a recording ends (the records run from
// the session's start to its end). Records after the last hand-over write nothing.
//
// The audio of a session that is not triggered is one stream taken record by record, and its
// level records are taken to lie where its audio does, as the logger writes them; where level
// records are missing while audio is not (or the reverse), or an audio file cannot be read,
// the hours can differ from what the run writes.
std::vector<uint32_t> hourlyFileHours(const structSession& session, const structHourRule& rule);
