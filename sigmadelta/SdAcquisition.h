#pragma once

class SdWindow;

/// The sigma-delta run behind the window's Run button: the configuration
/// message, one data packet per conversion with the live charts, the stop
/// command, and the analysis window at the end.
namespace SdAcquisition {

void run(SdWindow& window);

/// Waits up to 1000 ms for one data packet and leaves its six byte values in
/// PacketBytes. Window events run while it waits. A whole packet whose digits
/// are not all hex digits ends the wait with false and leaves PacketBytes as
/// it was, as does a port whose device has gone.
bool RXDataPacket();

} // namespace SdAcquisition
