#include "platform/SerialControl.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

SerialControl::SerialControl(QObject* parent) : QObject(parent) {
    port_.setReadBufferSize(kInBufferSize);
    connect(&port_, &QSerialPort::readyRead, this, &SerialControl::bytesArrived);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialControl::onError);
}

SerialControl::~SerialControl() {
    if (port_.isOpen())
        port_.close();
}

QString SerialControl::devicePath(int port) {
    const QByteArray var = "MOTH_COM" + QByteArray::number(port);
    const QString mapped = qEnvironmentVariable(var.constData());
    if (!mapped.isEmpty())
        return mapped;
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
#endif
}

bool SerialControl::parseSettings(const QString& text, LineSettings& out) {
    const QStringList f = text.split(',');
    if (f.size() != 4)
        return false;
    bool ok = false;
    out.baud = f[0].trimmed().toInt(&ok);
    if (!ok || out.baud <= 0)
        return false;
    const QString parity = f[1].trimmed().toUpper();
    if (parity == "N")
        out.parity = QSerialPort::NoParity;
    else if (parity == "E")
        out.parity = QSerialPort::EvenParity;
    else if (parity == "O")
        out.parity = QSerialPort::OddParity;
    else if (parity == "M")
        out.parity = QSerialPort::MarkParity;
    else if (parity == "S")
        out.parity = QSerialPort::SpaceParity;
    else
        return false;
    const int data = f[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8)
        return false;
    out.dataBits = QSerialPort::DataBits(data);
    const QString stop = f[3].trimmed();
    if (stop == "1")
        out.stopBits = QSerialPort::OneStop;
    else if (stop == "1.5")
        out.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == "2")
        out.stopBits = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

bool SerialControl::setSettings(const QString& settings) {
    LineSettings s;
    if (!parseSettings(settings, s))
        return false;
    settings_ = settings;
    if (port_.isOpen())
        applySettings();
    return true;
}

void SerialControl::applySettings() {
    LineSettings s;
    parseSettings(settings_, s);
    port_.setBaudRate(s.baud);
    port_.setParity(s.parity);
    port_.setDataBits(s.dataBits);
    port_.setStopBits(s.stopBits);
    port_.setFlowControl(QSerialPort::NoFlowControl);
}

bool SerialControl::PortOpen() const {
    return port_.isOpen();
}

QString SerialControl::setPortOpen(bool open) {
    if (!open) {
        if (port_.isOpen())
            port_.close();
        return {};
    }
    lastOpenHint_.clear();
    lostReason_.clear();
    if (port_.isOpen())
        return QStringLiteral("Port already open");
    const QString path = devicePathInUse();
    port_.setPortName(path);
    if (!port_.open(QIODevice::ReadWrite)) {
        const QString error = port_.errorString();
#ifdef Q_OS_UNIX
        // A lock held by another program also reports a permission error, so
        // ask the system whether this user may use the device at all.
        const QByteArray native = QFileInfo(path).canonicalFilePath().toLocal8Bit();
        if (!native.isEmpty() && ::access(native.constData(), R_OK | W_OK) != 0 && errno == EACCES)
            lastOpenHint_ = QStringLiteral("You have no permission to use %1 (on Linux, join "
                                           "the dialout group and log in again).")
                                .arg(path);
#endif
        port_.clearError();
        return error.isEmpty() ? QStringLiteral("Cannot open %1").arg(path) : error;
    }
    applySettings();
    return {};
}

bool SerialControl::setOutput(const QByteArray& bytes) {
    if (!port_.isOpen())
        return false;
    if (port_.write(bytes) != bytes.size())
        return false;
    // Hand the bytes to the system now: a port closed right after a message
    // (the stop command) would otherwise drop what is still queued here.
    port_.flush();
    return true;
}

QByteArray SerialControl::Input() {
    if (!port_.isOpen())
        return {};
    return port_.readAll();
}

int16_t SerialControl::InBufferCount() const {
    if (!port_.isOpen())
        return 0;
    return int16_t(qMin<qint64>(port_.bytesAvailable(), 32767));
}

bool SerialControl::fetchPending() {
    if (!port_.isOpen())
        return false;
    const qint64 before = port_.bytesAvailable();
    if (!port_.waitForReadyRead(0)) {
        // Nothing pending is no fault of the port: forget the time-out it records.
        if (port_.isOpen() && port_.error() == QSerialPort::TimeoutError)
            port_.clearError();
        return false;
    }
    return port_.bytesAvailable() > before;
}

bool SerialControl::waitForAtLeast(int count, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    while (port_.isOpen() && port_.bytesAvailable() < count && !deadline.hasExpired()) {
        if (!port_.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return port_.isOpen() && port_.bytesAvailable() >= count;
}

void SerialControl::onError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError ||
        error == QSerialPort::WriteError) {
        // Left open, the port reports the same error again and again in a
        // tight loop: close it at the first one.
        const QString reason = port_.errorString();
        lostReason_ = reason.isEmpty() ? QStringLiteral("device error") : reason;
        if (port_.isOpen())
            port_.close();
        port_.clearError();
        emit lostDevice(lostReason_);
    }
}
