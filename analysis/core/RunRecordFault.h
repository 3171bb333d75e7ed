#pragma once

#include "run/core/RunRecord.h"

#include <optional>

/// What keeps a record from being a run: nothing when it is one. Checks the model against the
/// catalogue and its family, the separator, a Vref text that reads as a finite number of volts,
/// the sample counts against the family's largest run, and every sample:
/// indices rising and below the passes, codes within the channel's width, the 16-bit primary codes
/// equal to the top two bytes of their three-byte values.
std::optional<RunError> runRecordFault(const RunRecord& record);
