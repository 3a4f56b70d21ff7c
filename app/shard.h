// Sharing the sessions of one run out over several runs, as the tasks of a scheduler's array
// job: every run finds the same sessions and takes those whose position in the list is its index
// modulo the count, so the runs together write exactly what one run would.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "input/audio_hours.h"
#include "input/audio_time.h"
#include "input/discovery.h"
#include "processing/hourly_summary.h"

struct structShard {
    bool active = false;   // both variables set: this run is one of several
    uint32_t index = 0;    // OB_SHARD_INDEX, from 0
    uint32_t count = 1;    // OB_SHARD_COUNT
};

// Reads OB_SHARD_INDEX and OB_SHARD_COUNT from the environment. Neither set: an inactive shard.
// Returns 0 after printing why when only one is set, a value is not a whole decimal number, the
// count is 0 or the index is not below the count.
int readShardSettings(structShard& shard);

// For each position (from 0) of the found list, whether the session belongs to this run: the
// sessions whose position equals the index modulo the count. Sessions whose result files have
// the same names (sessions of the same name, one of them given as a search path) all go with
// the first of them, so that the last one's files remain, as in one run. Every session when
// the shard is inactive.
std::vector<bool> shardSessions(const structShard& shard, const SessionSearch& search);

// Which session of the found list keeps the logger's name for each hourly level file: the first
// in the list that writes the hour. Decided from the list, never from which session ran first, so
// runs that share the list (and one run) name every file alike.
class HourlyFileOwners {
public:
    // Asks every session of the list which hours it writes.
    void build(const SessionSearch& search);
    // The name of the session before position that writes the hour; empty when there is none.
    std::string earlierWriter(unsigned position, uint64_t hourKey) const;
    // The hourly naming owner of the session at position. It refers to this object.
    HourlyNameOwner ownerFor(unsigned position) const;

private:
    std::unordered_map<uint64_t, unsigned> firstWriter_;
    std::vector<std::string> names_;   // by position
};
