#pragma once

#include "cli/Commands.h"

namespace cli {

/// moth-cli acquire: the clock-divider commands of a sigma-delta window's start-up and the one
/// for CDBits, then the run as the evaluation window makes it, on the port of the options.
/// Ctrl+C during the run stops it as the Stop button does. Writes the run file and the report.
int acquire(const AcquireOptions& options);

} // namespace cli
