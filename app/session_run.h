// The run of one session: set-up, the walk over its level files and records, the hand-over of
// audio work, progress reports and the wrap-up.
#pragma once

#include "app/run_options.h"
#include "input/named_pipe.h"
#include "input/session.h"
#include "results/leq_file.h"

// Processes one session from its first level record to its last. Never throws: a standard
// exception inside the session prints "Unable to start - %s" and the wrap-up still runs. An
// output that fails is off for this session only. leqParts carries the Leq part file numbers
// from session to session.
void runSession(const structRunOptions& options, const structSession& session, NamedPipe& pipe,
                structLeqPartNumbers& leqParts);
