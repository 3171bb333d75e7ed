#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class SerialControl;
class Timer;

/// The serial operations every exchange with the board uses, on the main
/// window's one serial control MSComm1 and its timer Timer1.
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
/// Waits until exactly Count bytes are waiting or Interval milliseconds pass.
/// Window events run during the wait; the wait sleeps on the event loop.
/// Leaves the bytes in the buffer. More bytes than Count run into the time-out.
bool WaitForBytes(int16_t Interval, int16_t Count);
/// The wait every exchange uses: arms Timer1 with Interval milliseconds and
/// lets window events run, sleeping on the event loop, until done() holds
/// (true) or the timer fires (false). Leaves Timer1 disabled and
/// TimerExpired false.
bool WaitOnTimer1(int16_t Interval, const std::function<bool()>& done);
/// A plain delay on Timer1, letting window events run.
void Pause(int16_t Interval);
void ClosePort();

/// What an acquisition that ended early tells the user: why (the board went
/// silent, or the port lost its device) and how many samples it has.
QString acquisitionStoppedMessage(const QString& why, int samples);
/// The "why" of a board that went away, from the port's record of it; empty
/// when the device is still there.
QString lostConnectionText();

} // namespace MiscFunctions_Module
