// The run of one session: set-up, the walk over its level files and records, the hand-over of
// audio work, progress reports and the wrap-up.
#pragma once

#include "input/named_pipe.h"
#include "input/session.h"

// Processes one session from its first level record to its last. Never throws: a standard
// exception inside the session prints "Unable to start - %s" and the wrap-up still runs.
void runSession(const structSession& session, NamedPipe& pipe);
