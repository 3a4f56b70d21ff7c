#include "app/program.h"

#include <algorithm>
#include <vector>

#include "app/run_options.h"
#include "app/session_run.h"
#include "app/shard.h"
#include "input/discovery.h"
#include "input/named_pipe.h"
#include "input/session.h"
#include "platform/console.h"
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
    SessionSearch search;
    DiscoveryRequests requests(search);
    if (!parseCommandLine(argc, argv, requests, parsed)) {
        printUsage();
        return -1;
    }
    const structRunOptions options = std::move(parsed);
    {
        NamedPipe pipe(options.pipeName);
        consolePrint("Finding Sessions...\r\n");
        const unsigned count = search.findSessions();
        consolePrint("Found %u Session(s)\r\n", count);
        const std::vector<bool> takes = shardSessions(shard, search);
        const unsigned share = static_cast<unsigned>(std::count(takes.begin(), takes.end(), true));
        HourlyFileOwners owners;
        if (shard.active) {
            consolePrint("Shard %u of %u takes %u of %u Session(s)\r\n", shard.index, shard.count, share, count);
            if (options.hourlySummary)
                owners.build(search);
        }
        structLeqPartNumbers leqParts;   // part file numbers run on from session to session
        // From here on Ctrl-C or SIGTERM ends the session in progress cleanly and the run
        // after it; the interrupted session does not count as processed.
        installInterruptHandlers();
        unsigned processed = 0;
        unsigned walked = 0;
        for (; walked < count && interruptSignal() == 0; ++walked) {
            structSession session;
            if (!takes[walked])
                continue;
            if (search.getSession(walked, session)) {
                structSessionContext context{pipe, leqParts, {}};
                if (shard.active)
                    context.keepHour = owners.filterFor(walked);
                runSession(options, session, context);
            }
            if (interruptSignal() != 0)
                break;
            ++processed;
        }
        consolePrint("\r\n");
        consolePrint("Processed %u out of %u sessions\r\n", processed, share);
        pipe.close();
    }
    endByInterrupt();
    return 0;
}
