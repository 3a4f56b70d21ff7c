// Ctrl-C (SIGINT) and SIGTERM during a run. The first one asks the run to stop: the session
// loop stops handing over work, lets the workers finish and says which results are incomplete.
// A second one ends the process at once. Either way the process ends with the signal, so a
// shell sees the usual status (130 for Ctrl-C, 143 for SIGTERM).
#pragma once

// Catches SIGINT and SIGTERM from now on.
void installInterruptHandlers();

// The signal that asked the run to stop, or 0. Cheap: read once per level record.
int interruptSignal();

// Ends the process with the signal that stopped the run, by its default action. Returns only
// when no signal arrived.
void endByInterrupt();
