#include "platform/interrupt.h"

#include <csignal>
#include <cstring>

namespace {

// Set by the handler, read by the run thread: process-wide by nature, as signals are.
volatile std::sig_atomic_t gSignal = 0;

void restoreDefault(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

extern "C" void onInterrupt(int signal)
{
    if (gSignal != 0) {
        // The second one: no more waiting for the workers.
        restoreDefault(signal);
        raise(signal);
        return;
    }
    gSignal = signal;
}

} // namespace

void installInterruptHandlers()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int interruptSignal()
{
    return static_cast<int>(gSignal);
}

void endByInterrupt()
{
    const int signal = static_cast<int>(gSignal);
    if (signal == 0)
        return;
    restoreDefault(signal);
    raise(signal);
}
