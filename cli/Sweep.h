#pragma once

#include "cli/core/SweepPlan.h"

#include <QString>

namespace cli {

struct SweepOptions {
    QString port;
    SweepPlan plan;
    /// The folder of the run files and of noise-table.csv and .html; made when missing.
    QString folder;
    bool quiet = false;
    /// Sigma-delta: the clock divider the board's firmware has before the first run.
    int boardDivider = 0;
};

/// moth-cli sweep: one acquire run per planned combination, each run file in the folder, and
/// after every run the table of the runs done so far. The first Ctrl+C (SIGTERM, SIGHUP) lets
/// the run under way finish and starts no other; a second one stops that run as acquire stops
/// it. A run that loses the board ends the sweep. Exit code: 0 every run complete, 3 some
/// samples missing, 1 the board, the line or a file failed, 128 + N a signal ended it.
int sweep(const SweepOptions& options);

} // namespace cli
