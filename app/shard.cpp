/*
 * Reads this run's shard settings from two environment variables and decides which found sessions
 * the run takes and who names each hourly file. readShardSettings checks in a fixed order: both or
 * neither set, each a whole number, count at least 1, index below count. shardSessions assigns
 * each session to a home position, the first position with the same safe name, and takes it when
 * home modulo count equals index. HourlyFileOwners::build must run before earlierWriter or
 * ownerFor, and the callable from ownerFor holds this object's pointer, so the object must outlive
 * it.
 */
#include "app/shard.h"

#include <optional>
#include <string>

#include "input/discovery.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "processing/hourly_summary.h"
#include "results/header_info.h"

namespace {

constexpr const char* kIndexVariable = "OB_SHARD_INDEX";
constexpr const char* kCountVariable = "OB_SHARD_COUNT";

// A whole decimal number that fits 32 bits: digits only, no sign, no blanks.
bool readWholeNumber(const std::string& text, uint32_t& value)
{
    // Ten digits at most keeps n below 10^10, so the 64-bit sum cannot overflow in the loop.
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    // "4294967296" passes the length check but is one above UINT32_MAX.
    if (n > UINT32_MAX)
        return false;
    value = static_cast<uint32_t>(n);
    return true;
}

} // namespace

int readShardSettings(structShard& shard)
{
    // Starts from the inactive default, so any early return leaves active false.
    shard = structShard{};
    const std::optional<std::string> index = environmentValue(kIndexVariable);
    const std::optional<std::string> count = environmentValue(kCountVariable);
    // Neither variable set is not an error: the run takes every session.
    if (!index && !count)
        return 1;
    if (!index || !count) {
        consolePrint("ERROR - %s is set but %s is not; set both or neither\r\n",
                     index ? kIndexVariable : kCountVariable, index ? kCountVariable : kIndexVariable);
        return 0;
    }
    if (!readWholeNumber(*index, shard.index)) {
        consolePrint("ERROR - %s=\"%s\" is not a whole number\r\n", kIndexVariable, index->c_str());
        return 0;
    }
    if (!readWholeNumber(*count, shard.count)) {
        consolePrint("ERROR - %s=\"%s\" is not a whole number\r\n", kCountVariable, count->c_str());
        return 0;
    }
    if (shard.count == 0) {
        consolePrint("ERROR - %s must be at least 1\r\n", kCountVariable);
        return 0;
    }
    if (shard.index >= shard.count) {
        consolePrint("ERROR - %s=%u is not below %s=%u\r\n", kIndexVariable, shard.index, kCountVariable,
                     shard.count);
        return 0;
    }
    shard.active = true;
    return 1;
}

std::vector<bool> shardSessions(const structShard& shard, const SessionSearch& search)
{
    const unsigned sessionCount = search.sessionCount();
    std::vector<bool> takes(sessionCount, true);
    if (!shard.active)
        return takes;
    std::unordered_map<std::string, unsigned> firstWithName;
    for (unsigned position = 0; position < sessionCount; ++position) {
        structSession session;
        unsigned home = position;
        if (search.getSession(position, session))
            home = firstWithName.emplace(safeSessionName(session.name), position).first->second;
        takes[position] = home % shard.count == shard.index;
    }
    return takes;
}

void HourlyFileOwners::build(const SessionSearch& search)
{
    firstWriter_.clear();
    names_.assign(search.sessionCount(), std::string());
    for (unsigned position = 0; position < search.sessionCount(); ++position) {
        structSession session;
        if (!search.getSession(position, session))
            continue;
        names_[position] = session.name.empty() ? session.directory : session.name;   // never empty
        // Positions ascend, so emplace keeps the earliest writer of each hour.
        for (const uint64_t hour : hourlyFileHours(session))
            firstWriter_.emplace(hour, position);
    }
}

std::string HourlyFileOwners::earlierWriter(unsigned position, uint64_t hourKey) const
{
    const auto it = firstWriter_.find(hourKey);
    // Only a strictly earlier position counts; the session itself or a later one gives empty.
    return it == firstWriter_.end() || it->second >= position ? std::string() : names_[it->second];
}

HourlyNameOwner HourlyFileOwners::ownerFor(unsigned position) const
{
    return [this, position](const structHourlyFileHeader& header) {
        return earlierWriter(position,
                             clockHourKey(header.time.year, header.time.month, header.time.day, header.time.hour));
    };
}
