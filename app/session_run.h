// The run of one session: set-up, the walk over its level files and records, the hand-over of
// audio work, progress reports and the wrap-up.
#pragma once

#include "app/run_options.h"
#include "input/named_pipe.h"
#include "input/session.h"
#include "platform/status.h"
#include "processing/hourly_summary.h"
#include "processing/worker_pool.h"
#include "results/leq_file.h"

// What a session run shares with the run around it.
struct structSessionContext {
    NamedPipe& pipe;                   // progress to a controlling program
    structLeqPartNumbers& leqParts;    // Leq part file numbers, run on from session to session
    HourlyNameOwner hourlyOwner;       // who keeps the logger's hourly file names; empty: this session
    WorkerPool& workers;               // the run's worker threads: the pieces' and the clips' jobs
};

// Processes one session from its first level record to its last. Never throws: a standard
// exception inside the session prints "Unable to start - %s" and the wrap-up still runs. An
// output that fails is off for this session only. Returns the session's first failure: a result,
// events, clip or hourly file that could not be created, written or closed, a level file that
// could not be read, a session directory that cannot be entered, or a standard exception; ok when
// every result was written (an interruption is not a failure).
Status runSession(const structRunOptions& options, const structSession& session, structSessionContext& context);
