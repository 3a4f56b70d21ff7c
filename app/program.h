// Program entry: start-up, option parsing, the walk over the sessions, shutdown.
#pragma once

// Runs the whole program; returns the exit status: 0, or -1 when start-up, the environment or the
// command line failed; with OB_STRICT_EXIT=1, 1 when a session had a failure and 2 when an option
// was refused or incomplete or a search path is no directory (nothing processed). An interrupted
// run ends by its signal.
int runProgram(int argc, char** argv);
