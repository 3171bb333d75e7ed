#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class SerialControl;

/// The serial operations the windows use around their exchanges with the
/// board, on the program's one serial control MSComm1, which the caller hands
/// over (the serial line's). The waits for replies are the sessions'
/// (platform/core/Session.h), run on Timer1 by the session driver; nothing
/// here waits.
namespace MiscFunctions_Module {

/// Opens the port with the settings in force. False on any error.
bool OpenPort(SerialControl& MSComm1);
/// Reads and drops whatever input is waiting, also bytes the system holds that
/// no event pass has taken in yet, so stale bytes cannot be taken for a reply.
void DiscardInput(SerialControl& MSComm1);
/// Hands the whole array to the port (through OutputBuffer). False when the
/// port is not open or the system did not take every byte.
bool SendBytes(SerialControl& MSComm1, const QByteArray& bytes);
void ClosePort(SerialControl& MSComm1);

} // namespace MiscFunctions_Module
