#pragma once

#include "cli/Commands.h"

#include "run/core/RunRecord.h"
#include "platform/EndingSignals.h"

#include <functional>

namespace cli {

/// moth-cli acquire: the clock-divider commands of a sigma-delta window's start-up and the one
/// for CDBits, then the run as the evaluation window makes it, on the port of the options.
/// Ctrl+C during the run stops it as the Stop button does. Writes the run file and the report.
int acquire(const AcquireOptions& options);

/// The same run with the ending signals watched by the caller: the run stops as the Stop button
/// stops it once `stopWanted` says so (asked at the start and on each signal), and only then is
/// the record marked as ended by a signal. `made` is the record of the run (without samples
/// when none came); the progress line starts with `progressPrefix`. Returns acquire's exit code.
int acquireRun(const AcquireOptions& options, EndingSignals& endings,
               const std::function<bool()>& stopWanted, RunRecord& made,
               const QString& progressPrefix = {});

} // namespace cli
