// Program entry: start-up, option parsing, the walk over the sessions, shutdown.
#pragma once

// Runs the whole program; returns the exit status (0, or -1 when start-up or the command line failed).
int runProgram(int argc, char** argv);
