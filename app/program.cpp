#include "app/program.h"

#include "app/run_options.h"
#include "app/session_run.h"
#include "input/discovery.h"
#include "input/named_pipe.h"
#include "input/session.h"
#include "platform/console.h"

namespace {

// The parser's requests, passed on to session discovery.
class DiscoveryRequests : public SessionSearchRequests {
public:
    bool addSearchPath(const char* path) override { return ::addSearchPath(path) != 0; }
    void setRecursiveSearch() override { ::setRecursiveSearch(); }
    void enableAudioFiles() override { ::enableAudioFiles(); }
};

} // namespace

int runProgram(int argc, char** argv)
{
    initialiseConsole();
    resetSessionSearch();
    structRunOptions parsed;
    if (!initialiseRunOptions(parsed)) {
        consolePrint("ERROR - Unable to initialise\r\n");
        resetSessionSearch();
        return -1;
    }
    DiscoveryRequests requests;
    if (!parseCommandLine(argc, argv, requests, parsed)) {
        printUsage();
        resetSessionSearch();
        return -1;
    }
    const structRunOptions options = std::move(parsed);
    {
        NamedPipe pipe(options.pipeName);
        consolePrint("Finding Sessions...\r\n");
        const unsigned count = findSessions();
        consolePrint("Found %u Session(s)\r\n", count);
        structLeqPartNumbers leqParts;   // part file numbers run on from session to session
        unsigned walked = 0;
        for (; walked < count; ++walked) {
            structSession session;
            if (getSession(walked, session) != 0)
                runSession(options, session, pipe, leqParts);
        }
        consolePrint("\r\n");
        consolePrint("Processed %u out of %u sessions\r\n", walked, count);
        pipe.close();
    }
    resetSessionSearch();
    return 0;
}
