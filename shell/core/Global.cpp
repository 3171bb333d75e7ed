/*
 * Puts the shared variables back to their start values one by one.
 */
#include "shell/core/Global.h"

namespace global {

// The list is kept by hand: a variable added to the header needs its line here, or its value
// carries over into the next test case.
void resetAll() {
    ModelName.clear();
    FxxModel = false;
    DeviceID.clear();
    DownloadOK = false;
    HexSizeLimit = 0;
    OutputBuffer.clear();
    TimerExpired = false;
    StopRequested = false;
    PrimaryRangeIndex = 0;
    SDWindowLoading = false;
    ClockDivider = 0;
    SDSerialSettings.clear();
    PacketBytes.fill(0);
    SampleCount = 0;
    SarSamples.fill(0);
    SarMaxCode = 0;
    SarMinCode = 0;
    SarReceived.fill(false);
    PrimarySamples.fill(0);
    PrimarySamples24.fill(0);
    AuxSamples.fill(0);
    SdReceived.fill(false);
    PrimaryMaxCode = 0;
    PrimaryMinCode = 0;
    AuxMaxCode = 0;
    AuxMinCode = 0;
}

} // namespace global
