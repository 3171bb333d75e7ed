#pragma once

#include "run/core/RunRecord.h"

class SdWindow;

/// The sigma-delta run behind the window's Run button, as glue between the
/// window and the run session (sigmadelta/core/SdRunSession) on the main
/// window's session driver: the session sends the configuration, waits for
/// one data packet per conversion and sends the stop command; the glue feeds
/// the live charts from its progress and, at the end, writes the program-wide
/// results, shows the analysis window with the run as a value and closes the
/// port. Nothing in it waits: run() returns once the session has started.
namespace SdAcquisition {

void run(SdWindow& window);

/// A run is in progress (from Run until its analysis is shown).
bool running();

/// The settings of the window that the analysis of a run reads, with numbers
/// written with '.'.
SdRunSettings runSettingsOf(SdWindow& window);

/// The run value of what the program-wide results hold (PrimarySamples,
/// PrimarySamples24, AuxSamples, SdReceived, SampleCount, the extremes), with
/// the window's settings and live charts as they stand: what a run that left
/// those results would give the analysis.
RunRecord runRecordOfResults(SdWindow& window);

} // namespace SdAcquisition
