#pragma once

#include "platform/AdapterLatencyWatch.h"
#include "platform/Transport.h"

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QSerialPort>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

/// The one serial port of the program: port number, settings text, open and
/// close, send a byte array, read all waiting input, count the waiting bytes.
///
/// COM 1 to COM 3 are the devices named by the environment variables MOTH_COM1
/// to MOTH_COM3; without one, COM n is /dev/ttyS<n-1> (COMn on Windows). A device
/// chosen by its path (setDevice) takes the place of CommPort's. A link is followed to its
/// device before the device's lock is looked at and taken, so that one device is one port
/// however it is named; a lock of another process that runs refuses the opening.
///
/// Every byte leaves at the speed it was sent with: before the port closes
/// and before its settings change while open, the control waits until what it
/// sent has left the device (see drainOutput).
class SerialControl : public Transport {
    Q_OBJECT
public:
    /// Why the last opening failed.
    enum class OpenFailure {
        None,
        AlreadyOpen,  // this control has the port open already
        NoDevice,     // nothing at the device's path, and never was in this run
        DeviceGone,   // the device was there earlier in this run and is not now
        HeldByOther,  // a program (which one, its lock file says) has it open
        NotPermitted, // this user may not use the device
        Other,
    };

    static constexpr int kInBufferSize = 1024;
    static constexpr int kOutBufferSize = 512;

    explicit SerialControl(QObject* parent = nullptr);
    ~SerialControl() override;

    int16_t CommPort() const { return commPort_; }
    /// Takes effect at the next opening of the port.
    void setCommPort(int16_t port) { commPort_ = port; }

    /// "baud,parity,data,stop", e.g. "9600,N,8,1". Applied at once when open.
    QString Settings() const override { return settings_; }
    /// False (settings unchanged) for a text that is not of that form.
    bool setSettings(const QString& settings) override;

    bool PortOpen() const;
    /// Opens or closes the port. Returns the error text of a failed opening,
    /// empty on success; closing never fails.
    QString setPortOpen(bool open);
    /// What the last failed opening came to; None after a successful one.
    OpenFailure lastOpenFailure() const { return lastOpenFailure_; }
    /// A line for the user that says why the last opening failed, naming the
    /// device's path; empty when the system gave no reason the control can tell.
    QString lastOpenHint() const { return lastOpenHint_; }
    /// The message of the last failed opening: a device that is not there (or
    /// has gone) is named alone; otherwise "Com Port Already Open by another
    /// host", with the hint on a second line when there is one.
    QString openFailureMessage() const;
    /// Why the device went away since the port was last opened; empty while
    /// it has not.
    QString lostReason() const override { return lostReason_; }

    /// Sends the whole array in index order. False when the port is not open.
    bool setOutput(const QByteArray& bytes);
    /// Waits, sleeping, until what was sent has left the device, or until the
    /// time the queued bytes need at the current speed plus a margin has
    /// passed (a device that went away, or that does not send, cannot hold the
    /// program). Returns false when bytes were still queued at that bound;
    /// those are thrown away then, so that closing does not wait on them.
    bool drainOutput();
    /// Milliseconds until what was sent has left the device at the speed in
    /// force, with the margin drainOutput keeps; 0 when nothing is on its way
    /// (a close or a change of speed then does not wait).
    int msUntilSent() const override;
    /// Closes the port once what was sent has left, from the event loop: the
    /// caller does not wait. Until then the port stays open; an opening asked
    /// for meanwhile calls the close off and finds the port open as it is.
    void closeWhenSent();
    /// Whether a close waits for the line to empty.
    bool closing() const { return closeTimer_.isActive(); }

    /// Bytes that tell the board to stop what it is doing, sent (and let
    /// leave) when the program ends while they are set: a run sets its stop
    /// command at its start and clears it at its end.
    void setFarewell(const QByteArray& bytes) { farewell_ = bytes; }
    QByteArray farewell() const { return farewell_; }
    /// Sends the farewell, if one is set and the port is open, and lets it leave.
    void sayFarewell();
    /// Every waiting byte, one character per byte; empties the receive buffer.
    /// Bytes that came before the device went away are still there after it.
    QByteArray Input();
    int16_t InBufferCount() const;
    /// Moves what the system has received into the receive buffer now, up to
    /// the buffer's size, without running window events (otherwise bytes come
    /// in when events run). Returns whether it took in any.
    bool fetchPending();

    /// Blocks on the port itself (no window events) until at least count bytes
    /// wait, the port goes away or timeoutMs pass. Returns whether count bytes
    /// are waiting.
    bool waitForAtLeast(int count, int timeoutMs);

    /// The device that port number n stands for.
    static QString devicePath(int port);

    // The serial line as the protocol code sees it (Transport): the same
    // operations under the names a transport has.
    QString open() override { return setPortOpen(true); }
    void close() override { setPortOpen(false); }
    bool isOpen() const override { return PortOpen(); }
    bool write(const QByteArray& bytes) override { return setOutput(bytes); }
    qint64 bytesAvailable() const override { return InBufferCount(); }
    QByteArray readAll() override { return Input(); }
    void discardInput() override;

    /// A device chosen by its path (a USB serial adapter, say) in place of the one CommPort
    /// stands for, from the next opening of the port on; the empty text goes back to CommPort's.
    void setDevice(const QString& path) { device_ = path; }
    QString device() const { return device_; }
    /// The device the next opening opens: the chosen one, or else CommPort's.
    QString devicePathInUse() const { return device_.isEmpty() ? devicePath(commPort_) : device_; }

    /// The USB serial adapter behind the port: low latency is asked for at
    /// every opening; its latency timer and the note about a slow one.
    AdapterLatencyWatch& adapter() { return adapter_; }

signals:
    /// An opening found a USB adapter that adds more than 2 ms to every reply,
    /// the first time for this device in this run: adapter().takeNote() has
    /// the sentence for the user.
    void slowAdapter();

private:
    struct LineSettings {
        qint32 baud;
        QSerialPort::Parity parity;
        QSerialPort::DataBits dataBits;
        QSerialPort::StopBits stopBits;
    };
    using Clock = std::chrono::steady_clock;

    static bool parseSettings(const QString& text, LineSettings& out);
    void applySettings();
    void onError(QSerialPort::SerialPortError error);
    /// The device by the name it was chosen by and, when a link, the device it leads to.
    static QString describedDevice(const QString& chosen, const QString& path);
    /// False when the system refuses this user the device.
    static bool mayUse(const QString& path);
    static QString noPermissionText(const QString& device);
    /// Refuses the opening when a process that runs holds a lock of the device.
    bool refuseLiveLock(const QString& chosen, const QString& path);
    /// After an opening through a link: the lock under the link's own name too.
    bool lockChosenName(const QString& chosen, const QString& path);
    void closeDevice();
    void classifyOpenFailure(const QString& chosen, const QString& path, const QString& error);
    /// Why the open device failed, as the system tells it now.
    QString lossCause() const;
    /// One character on the line at the settings in force: start bit, data
    /// bits, parity bit, stop bits.
    Clock::duration characterTime() const;
    /// Whether the device of a pending close is still there, still the one
    /// the port has open.
    bool lineStillThere() const;

    QSerialPort port_;
    // The lock under the name the device was chosen by, when that is a link.
    std::unique_ptr<QLockFile> chosenNameLock_;
    // The device of the last opening as chosen, and as the messages name it.
    QString openedChosen_;
    QString openedAs_;
    int16_t commPort_ = 1;
    QString device_;
    QString settings_ = QStringLiteral("9600,N,8,1");
    OpenFailure lastOpenFailure_ = OpenFailure::None;
    QString lastOpenHint_;
    QString lostReason_;
    QByteArray farewell_;
    // Bytes taken in before the device went away, still to be read.
    QByteArray salvaged_;
    // Device paths opened in this run of the program: one missing now has gone.
    QSet<QString> knownDevices_;
    AdapterLatencyWatch adapter_;
    // When the last byte sent will have left the wire, counted from the
    // moments the bytes were handed over, one character time each.
    Clock::time_point wireFreeAt_{};
    // Fires when the line of a closeWhenSent has emptied.
    QTimer closeTimer_;
    // The device it closes, the one it was opened as.
    QString closingPath_;
};
