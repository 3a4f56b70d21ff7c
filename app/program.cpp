#include "app/program.h"

#include "app/run_options.h"
#include "app/session_run.h"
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
        unsigned walked = 0;
        for (; walked < count; ++walked) {
            structSession session;
            if (getSession(walked, session) != 0)
                runSession(session, pipe);
        }
        consolePrint("\r\n");
        consolePrint("Processed %u out of %u sessions\r\n", walked, count);
        pipe.close();
    }
    releaseProgram();
    return 0;
}
