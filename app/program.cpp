#include "app/program.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/run_options.h"
#include "app/session_run.h"
#include "app/shard.h"
#include "input/discovery.h"
#include "input/named_pipe.h"
#include "input/session.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/interrupt.h"
#include "platform/process.h"

namespace {

// The parser's requests, passed on to the run's session search.
class DiscoveryRequests : public SessionSearchRequests {
public:
    explicit DiscoveryRequests(SessionSearch& search) : search_(search) {}
    bool addSearchPath(const char* path) override { return search_.addSearchPath(path); }
    void setRecursiveSearch() override { search_.setRecursiveSearch(); }
    void enableAudioFiles() override { search_.enableAudioFiles(); }

private:
    SessionSearch& search_;
};

constexpr const char* kStrictExitVariable = "OB_STRICT_EXIT";

// OB_STRICT_EXIT=1: a run with a failed session ends with status 1, for a scheduler that must
// not count it as done. Unset, empty or 0: status 0 whatever happened inside the sessions.
// Returns false after the message for any other value.
bool readStrictExit(bool& strict)
{
    const std::optional<std::string> value = environmentValue(kStrictExitVariable);
    strict = value && *value == "1";
    if (!value || value->empty() || *value == "0" || *value == "1")
        return true;
    consolePrint("ERROR - %s=\"%s\" is not 0 or 1\r\n", kStrictExitVariable, value->c_str());
    return false;
}

// After the count of sessions processed, only when some failed: how many, and which.
void reportFailedSessions(const std::vector<std::string>& failed)
{
    if (failed.empty())
        return;
    std::string names;
    for (const std::string& name : failed)
        names += (names.empty() ? "" : ", ") + name;
    consolePrint("MSG: %zu session(s) with errors: %s\r\n", failed.size(), names.c_str());
}

} // namespace

int runProgram(int argc, char** argv)
{
    initialiseConsole();
    returnLargeBlocksToSystem();
    structRunOptions parsed;
    if (!initialiseRunOptions(parsed)) {
        consolePrint("ERROR - Unable to initialise\r\n");
        return -1;
    }
    // Before the command line, which creates the output directory: a run refused for its
    // environment writes nothing.
    structShard shard;
    if (readShardSettings(shard) == 0)
        return -1;
    bool strictExit = false;
    if (!readStrictExit(strictExit))
        return -1;
    SessionSearch search;
    DiscoveryRequests requests(search);
    structCommandLineFindings findings;
    if (!parseCommandLine(argc, argv, requests, parsed, &findings)) {
        printUsage();
        return -1;
    }
    // A scheduler must learn that the run would not have done what it asked: with
    // OB_STRICT_EXIT=1 a refused or incomplete option, or a search path that is no directory,
    // ends the run before any session, and an output directory made for it goes again.
    if (strictExit && !findings.exact) {
        consolePrint("MSG: %s=1 and the command line was not taken as given - No sessions are processed\r\n",
                     kStrictExitVariable);
        removeCreatedDirectories(findings.createdDirectories);
        return 2;
    }
    const structRunOptions options = std::move(parsed);
    bool anyFailed = false;
    {
        NamedPipe pipe(options.pipeName);
        consolePrint("Finding Sessions...\r\n");
        const unsigned count = search.findSessions();
        consolePrint("Found %u Session(s)\r\n", count);
        const std::vector<bool> takes = shardSessions(shard, search);
        const unsigned share = static_cast<unsigned>(std::count(takes.begin(), takes.end(), true));
        if (shard.active)
            consolePrint("Shard %u of %u takes %u of %u Session(s)\r\n", shard.index, shard.count, share, count);
        // Sessions that write the same hours into one folder: the first in the list keeps the
        // logger's file names, decided before any session runs so that shards agree.
        HourlyFileOwners owners;
        if (options.hourlySummary && !options.binMode)
            owners.build(search);
        structLeqPartNumbers leqParts;   // part file numbers run on from session to session
        // One piece per processor at once: pieces are short whatever the interval, so hour-long
        // intervals keep every core busy too.
        WorkerPool workers(logicalProcessorCount());
        // From here on Ctrl-C or SIGTERM ends the session in progress cleanly and the run
        // after it; the interrupted session does not count as processed.
        installInterruptHandlers();
        unsigned processed = 0;
        unsigned walked = 0;
        // Names of the sessions with a failure, in run order; first those found but not taken
        // (counted by the first shard only).
        std::vector<std::string> failed;
        if (!shard.active || shard.index == 0)
            failed = search.unreadableSessions();
        for (; walked < count && interruptSignal() == 0; ++walked) {
            structSession session;
            if (!takes[walked])
                continue;
            if (search.getSession(walked, session)) {
                structSessionContext context{pipe, leqParts, {}, workers};
                if (options.hourlySummary && !options.binMode)
                    context.hourlyOwner = owners.ownerFor(walked);
                if (!runSession(options, session, context).isOk())
                    failed.push_back(session.name);
            }
            if (interruptSignal() != 0)
                break;
            ++processed;
        }
        consolePrint("\r\n");
        consolePrint("Processed %u out of %u sessions\r\n", processed, share);
        reportFailedSessions(failed);
        pipe.close();
        anyFailed = !failed.empty();
    }
    // An interrupted run ends by its signal (130, 143), strict or not.
    endByInterrupt();
    return strictExit && anyFailed ? 1 : 0;
}
