#pragma once

#include "sar/SarAcquisition.h"
#include "support/WaitUntil.h"

/// Lets events run until the SAR run under way (if any) has ended; returns whether it ended in
/// time. The run goes on in the event loop after the Run click returns.
inline bool waitForSarRun(int timeoutMs = 60000) {
    return waitUntil([] { return !SarAcquisition::running(); }, timeoutMs);
}
