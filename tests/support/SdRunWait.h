#pragma once

#include "sigmadelta/SdAcquisition.h"
#include "sigmadelta/SdWindow.h"
#include "support/WaitUntil.h"

/// Clicks Run on the sigma-delta window and lets events run until that run
/// has ended (its analysis shown, the port closed); returns whether it ended
/// within timeoutMs.
inline bool clickRunAndWait(SdWindow& w, int timeoutMs = 60000) {
    w.RunButton_Click();
    return waitUntil([] { return !SdAcquisition::running(); }, timeoutMs);
}
