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

int runProgram(int argc, char** argv)
{
    initialiseConsole();
    structDiscoveryHooks hooks;
    hooks.addSearchPath = addSearchPath;
    hooks.setRecursiveSearch = setRecursiveSearch;
    hooks.enableAudioFiles = enableAudioFiles;
    hooks.resetSessionSearch = resetSessionSearch;
    setDiscoveryHooks(hooks);

    if (initialiseProgram() == 0) {
        consolePrint("ERROR - Unable to initialise\r\n");
        releaseProgram();
        return -1;
    }
    // Before the command line, which creates the output directory: a run refused for its
    // environment writes nothing.
    structShard shard;
    if (readShardSettings(shard) == 0) {
        releaseProgram();
        return -1;
    }
    if (parseCommandLine(argc, argv) == 0) {
        printUsage();
        releaseProgram();
        return -1;
    }
    {
        NamedPipe pipe(gRunOptions.pipeName);
        consolePrint("Finding Sessions...\r\n");
        const unsigned count = findSessions();
        consolePrint("Found %u Session(s)\r\n", count);
        const std::vector<bool> takes = shardSessions(shard, count);
        const unsigned share = static_cast<unsigned>(std::count(takes.begin(), takes.end(), true));
        HourlyFileOwners owners;
        if (shard.active) {
            consolePrint("Shard %u of %u takes %u of %u Session(s)\r\n", shard.index, shard.count, share, count);
            if (gRunOptions.hourlySummary != 0)
                owners.build(count, structHourRule{gRunOptions.statisticsInterval, gRunOptions.triggerHandling == 0});
        }
        unsigned walked = 0;
        for (; walked < count; ++walked) {
            structSession session;
            if (!takes[walked] || getSession(walked, session) == 0)
                continue;
            holdBackLaterSessionsHours(shard.active ? &owners : nullptr, walked);
            runSession(session, pipe);
        }
        holdBackLaterSessionsHours(nullptr, 0);
        consolePrint("\r\n");
        consolePrint("Processed %u out of %u sessions\r\n", share, share);
        pipe.close();
    }
    releaseProgram();
    return 0;
}
