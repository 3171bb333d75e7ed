#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <cstdint>

/// The one serial port of the program: port number, settings text, open and
/// close, send a byte array, read all waiting input, count the waiting bytes.
///
/// COM 1 to COM 3 are the devices named by the environment variables MOTH_COM1
/// to MOTH_COM3; without one, COM n is /dev/ttyS<n-1> (COMn on Windows). A device
/// chosen by its path (setDevice) takes the place of CommPort's.
class SerialControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kInBufferSize = 1024;
    static constexpr int kOutBufferSize = 512;

    explicit SerialControl(QObject* parent = nullptr);
    ~SerialControl() override;

    int16_t CommPort() const { return commPort_; }
    /// Takes effect at the next opening of the port.
    void setCommPort(int16_t port) { commPort_ = port; }

    /// "baud,parity,data,stop", e.g. "9600,N,8,1". Applied at once when open.
    QString Settings() const { return settings_; }
    /// False (settings unchanged) for a text that is not of that form.
    bool setSettings(const QString& settings);

    bool PortOpen() const;
    /// Opens or closes the port. Returns the error text of a failed opening,
    /// empty on success; closing never fails.
    QString setPortOpen(bool open);
    /// A second line for the user when the last opening failed for lack of
    /// access rights to the device; empty otherwise.
    QString lastOpenHint() const { return lastOpenHint_; }
    /// Why the device went away since the port was last opened; empty while
    /// it has not.
    QString lostReason() const { return lostReason_; }

    /// Sends the whole array in index order. False when the port is not open.
    bool setOutput(const QByteArray& bytes);
    /// Every waiting byte, one character per byte; empties the receive buffer.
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

    /// A device chosen by its path (a USB serial adapter, say) in place of the one CommPort
    /// stands for, from the next opening of the port on; the empty text goes back to CommPort's.
    void setDevice(const QString& path) { device_ = path; }
    QString device() const { return device_; }
    /// The device the next opening opens: the chosen one, or else CommPort's.
    QString devicePathInUse() const { return device_.isEmpty() ? devicePath(commPort_) : device_; }

signals:
    /// New bytes are waiting (they have been moved into the receive buffer).
    void bytesArrived();
    /// The device went away while open; the port has been closed.
    void lostDevice(const QString& reason);

private:
    struct LineSettings {
        qint32 baud;
        QSerialPort::Parity parity;
        QSerialPort::DataBits dataBits;
        QSerialPort::StopBits stopBits;
    };
    static bool parseSettings(const QString& text, LineSettings& out);
    void applySettings();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    int16_t commPort_ = 1;
    QString device_;
    QString settings_ = QStringLiteral("9600,N,8,1");
    QString lastOpenHint_;
    QString lostReason_;
};
