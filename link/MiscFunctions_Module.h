#pragma once

#include <QByteArray>

#include <cstdint>

/// The serial operations every exchange with the board uses, on the main
/// window's one serial control MSComm1 and its timer Timer1.
namespace MiscFunctions_Module {

/// Opens the port with the settings in force. False on any error.
bool OpenPort();
/// Reads and drops whatever input is waiting, so stale bytes cannot be taken
/// for a reply.
void DiscardInput();
/// Hands the whole array to the port (through OutputBuffer).
void SendBytes(const QByteArray& bytes);
/// Waits until exactly Count bytes are waiting or Interval milliseconds pass.
/// Window events run during the wait; the wait sleeps on the event loop.
/// Leaves the bytes in the buffer. More bytes than Count run into the time-out.
bool WaitForBytes(int16_t Interval, int16_t Count);
/// A plain delay on Timer1, letting window events run.
void Pause(int16_t Interval);
void ClosePort();

} // namespace MiscFunctions_Module
