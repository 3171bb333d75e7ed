#pragma once

#include "run/core/RunRecord.h"

class SarWindow;

/// The SAR run behind the window's Run button, as glue between the window and a SarRunSession
/// on the program's session driver: the settings are read at the click, the live chart follows
/// the session's progress, and at the end the program-wide results are written from the run
/// value, the analysis window is shown and filled from it, the port is closed and any warning
/// is shown. Nothing in it waits: the window keeps handling events throughout.
namespace SarAcquisition {

void run(SarWindow& window);
/// What the analysis reads of the window, as a run copies it at the Run click.
SarRunSettings runSettingsOf(SarWindow& window);
/// The user's Stop: taken at the next block request.
void stop();
/// Whether a SAR run is under way.
bool running();
/// Characters of the block the run awaits that are in so far; 0 without a run.
int blockCharsIn();

} // namespace SarAcquisition
