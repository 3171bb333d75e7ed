#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

/// What an exchange with the board needs of a serial line: open with
/// settings, close after draining, write, the bytes waiting and reading them,
/// a signal when bytes arrive and the reason the device was lost. The serial
/// control MSComm1 is the program's one implementation; the protocol code
/// sees only this.
class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Transport() override = default;

    /// "baud,parity,data,stop", e.g. "9600,N,8,1". A change while open takes
    /// effect once what was sent has left at the old speed. False (nothing
    /// changed) for a text that is not of that form.
    virtual bool setSettings(const QString& settings) = 0;
    virtual QString Settings() const = 0;

    /// Opens the device with the settings in force. Empty on success,
    /// otherwise the reason it failed.
    virtual QString open() = 0;
    /// Closes after what was sent has left the device; closing never fails.
    virtual void close() = 0;
    /// Milliseconds until what was sent has left the device at the speed in
    /// force (with the margin a reader at the far end needs); 0 when nothing
    /// is on its way. A close or a change of speed after that long finds the
    /// line empty and does not wait.
    virtual int msUntilSent() const { return 0; }
    virtual bool isOpen() const = 0;

    /// Hands the whole array to the device in index order. False when the
    /// port is not open or the system refused the bytes.
    virtual bool write(const QByteArray& bytes) = 0;
    /// Bytes waiting to be read.
    virtual qint64 bytesAvailable() const = 0;
    /// Every waiting byte, one character per byte; empties the receive buffer.
    virtual QByteArray readAll() = 0;
    /// Drops what is waiting, also what the system has received that no event
    /// pass has taken in yet.
    virtual void discardInput() = 0;

    /// Why the device went away since the port was last opened; empty while
    /// it has not.
    virtual QString lostReason() const = 0;

signals:
    /// New bytes are waiting.
    void bytesArrived();
    /// The device went away while open; the port has been closed. Bytes it
    /// sent before are still to be read.
    void lostDevice(const QString& reason);
};
