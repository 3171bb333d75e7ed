#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class SerialControl;
class Timer;

/// The serial operations the windows use around their exchanges with the
/// board, on the main window's one serial control MSComm1. The waits for
/// replies are the sessions' (platform/core/Session.h), run on Timer1 by the
/// session driver; nothing here waits.
namespace MiscFunctions_Module {

/// Where MSComm1 and Timer1 come from: the program's wiring hands over the
/// main window's (made on first use), so nothing here knows a window.
void useLine(std::function<SerialControl&()> port, std::function<Timer&()> timer);
SerialControl& MSComm1();
Timer& Timer1();

/// Opens the port with the settings in force. False on any error.
bool OpenPort();
/// Reads and drops whatever input is waiting, also bytes the system holds that
/// no event pass has taken in yet, so stale bytes cannot be taken for a reply.
void DiscardInput();
/// Hands the whole array to the port (through OutputBuffer). False when the
/// port is not open or the system did not take every byte.
bool SendBytes(const QByteArray& bytes);
void ClosePort();

} // namespace MiscFunctions_Module
