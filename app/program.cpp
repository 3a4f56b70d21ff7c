#include "app/program.h"

#include "app/run_options.h"
#include "app/session_run.h"
#include "input/discovery.h"
#include "input/named_pipe.h"
#include "input/session.h"
#include "platform/console.h"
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
        structLeqPartNumbers leqParts;   // part file numbers run on from session to session
        unsigned walked = 0;
        for (; walked < count; ++walked) {
            structSession session;
            if (search.getSession(walked, session))
                runSession(options, session, pipe, leqParts);
        }
        consolePrint("\r\n");
        consolePrint("Processed %u out of %u sessions\r\n", walked, count);
        pipe.close();
    }
    return 0;
}
