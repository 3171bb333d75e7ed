#include "platform/SerialControl.h"

#include "platform/DeviceLocks.h"
#include "platform/SerialDevices.h"
#include "platform/core/ComPortPath.h"
#include "platform/core/OutputDrain.h"
#include "platform/core/SerialPortNames.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <QSerialPortInfo>

#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max below, not the header's macros
#endif
#include <windows.h>
#endif

namespace {

using namespace std::chrono_literals;

// The kernel's drain ends when the device's own queue is empty, but the last
// bytes may still be on their way: a USB adapter's buffer, and the reader of
// a pseudo-terminal, are beyond what the kernel can see. So the control also
// waits until the bytes' time on the wire is over, and this margin more (an
// adapter hands bytes on in USB frames, a reader needs a moment to wake; on a
// loaded machine a reader can be woken tens of milliseconds late).
constexpr auto kDrainMargin = 50ms;
// Longest single sleep while the device's queue empties.
constexpr auto kQueuePollMax = 5ms;

// Whether the device at a path is there now. A COM port is no file: whether one is there, the
// system's port list says (it names COM10 "COM10" and knows it as "\\.\COM10").
bool deviceIsThere(const QString& path) {
#ifdef Q_OS_WIN
    const auto wanted = windowsComPortName(path.toStdString());
    if (!wanted)
        return QFileInfo::exists(path);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (windowsComPortName(info.portName().toStdString()) == wanted)
            return true;
    return false;
#else
    return QFileInfo::exists(path);
#endif
}

#ifdef Q_OS_WIN
// What the driver still holds to send, as ClearCommError reports it; -1 when it cannot tell.
long long driverOutputQueue(HANDLE handle) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(handle, &errors, &status))
        return -1;
    return status.cbOutQue;
}
#endif

} // namespace

SerialControl::SerialControl(QObject* parent) : Transport(parent) {
    port_.setReadBufferSize(kInBufferSize);
    closeTimer_.setSingleShot(true);
    closeTimer_.setTimerType(Qt::PreciseTimer);
    // The line has had the time its bytes need: the close's own drain finds
    // it empty (a device held back still gets the rest of its bound then).
    connect(&closeTimer_, &QTimer::timeout, this, [this] { setPortOpen(false); });
    connect(&port_, &QSerialPort::readyRead, this, &SerialControl::bytesArrived);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialControl::onError);
}

SerialControl::~SerialControl() {
    if (port_.isOpen()) {
        drainOutput();
        port_.close();
    }
}

QString SerialControl::devicePath(int port) {
    return QString::fromLocal8Bit(comPortDevicePath(port));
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
    if (port_.isOpen()) {
        // What is queued still goes out at the speed it was sent with.
        drainOutput();
        settings_ = settings;
        applySettings();
    } else {
        settings_ = settings;
    }
    return true;
}

SerialControl::Clock::duration SerialControl::characterTime() const {
    LineSettings s;
    if (!parseSettings(settings_, s))
        return 0ns;
    const double stopBits = s.stopBits == QSerialPort::OneStop          ? 1.0
                            : s.stopBits == QSerialPort::OneAndHalfStop ? 1.5
                                                                        : 2.0;
    const double bits =
        1 + int(s.dataBits) + (s.parity == QSerialPort::NoParity ? 0 : 1) + stopBits;
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(bits / s.baud));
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
    if (open && closeTimer_.isActive() && closingPath_ == devicePathInUse() &&
        lineStillThere()) {
        // The port was about to close once its line emptied: the same device
        // is wanted again, as it is.
        closeTimer_.stop();
        lastOpenFailure_ = OpenFailure::None;
        lastOpenHint_.clear();
        return {};
    }
    if (open && closeTimer_.isActive())
        setPortOpen(false); // another device now, or this one hung up: it closes first
    if (!open) {
        closeTimer_.stop();
        if (port_.isOpen()) {
            // The facility puts the device's earlier settings back the moment
            // it closes: let the last bytes leave at their own speed first.
            drainOutput();
            closeDevice();
        }
        return {};
    }
    lastOpenFailure_ = OpenFailure::None;
    lastOpenHint_.clear();
    if (port_.isOpen()) {
        lastOpenFailure_ = OpenFailure::AlreadyOpen;
        lastOpenHint_ = QStringLiteral("%1 is open in this program already.").arg(openedAs_);
        return QStringLiteral("Port already open");
    }
    lostReason_.clear();
    salvaged_.clear();
    // The lock goes by the device's own path: two names of one device (a link, a
    // /dev/serial/by-id/ name) must not both open it.
    const QString chosen = devicePathInUse();
    const QString path = DeviceLocks::resolvedDevice(chosen);
    openedChosen_ = chosen;
    openedAs_ = describedDevice(chosen, path);
    if (refuseLiveLock(chosen, path))
        return lastOpenHint_;
    port_.setPortName(path);
    if (!port_.open(QIODevice::ReadWrite)) {
        const QString error = port_.errorString();
        classifyOpenFailure(chosen, path, error);
        port_.clearError();
        return error.isEmpty() ? QStringLiteral("Cannot open %1").arg(path) : error;
    }
    if (!lockChosenName(chosen, path))
        return lastOpenHint_;
    knownDevices_.insert(chosen);
    knownDevices_.insert(path);
    wireFreeAt_ = {};
    applySettings();
#ifdef Q_OS_WIN
    // The low-latency request and the latency timer are Linux's; Windows keeps an adapter's
    // latency in its driver's settings (docs/windows.md).
    if (adapter_.opened(path, -1))
#else
    if (adapter_.opened(path, int(port_.handle())))
#endif
        emit slowAdapter();
    return {};
}

bool SerialControl::mayUse(const QString& path) {
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0 || errno != EACCES;
#else
    Q_UNUSED(path);
    return true;
#endif
}

QString SerialControl::noPermissionText(const QString& device) {
    return QStringLiteral("You have no permission to use %1 (on Linux, join the dialout group "
                          "and log in again).")
        .arg(device);
}

QString SerialControl::describedDevice(const QString& chosen, const QString& path) {
    return chosen == path ? chosen : QStringLiteral("%1 (%2)").arg(chosen, path);
}

bool SerialControl::refuseLiveLock(const QString& chosen, const QString& path) {
    // The facility takes over a lock as stale when the program it names is not the one that
    // runs under its PID, which is always so for the PID-alone form of most serial programs.
    // So a lock of a live process is judged here, before the facility sees it. One of this
    // process is the facility's to judge (another control of this program may hold it).
    // A device that is not there is told as such: the facility's opening of a missing path
    // takes its lock for a moment too, so a second program may find it.
    if (!QFileInfo::exists(path))
        return false;
    for (const QString& name : {path, chosen}) {
        const std::optional<DeviceLocks::Lock> lock = DeviceLocks::find(name);
        if (!lock || !DeviceLocks::isLive(*lock) ||
            (lock->parsed && lock->holder.pid == QCoreApplication::applicationPid()))
            continue;
        lastOpenFailure_ = OpenFailure::HeldByOther;
        lastOpenHint_ = DeviceLocks::holderText(*lock, openedAs_);
        // Once the holder lets go, this user may still be kept out.
        if (!mayUse(path))
            lastOpenHint_ += QStringLiteral("\r\n") + noPermissionText(openedAs_);
        return true;
    }
    return false;
}

bool SerialControl::lockChosenName(const QString& chosen, const QString& path) {
    // A program that locks by the name it was given, not by the device, looks for the lock
    // under the link's name: take that one too.
    if (chosen == path)
        return true;
    const QString file = DeviceLocks::pathForNew(chosen);
    if (file.isEmpty())
        return true;
    auto lock = std::make_unique<QLockFile>(file);
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        chosenNameLock_ = std::move(lock);
        return true;
    }
    // Taken since the look before the opening.
    port_.close();
    lastOpenFailure_ = OpenFailure::HeldByOther;
    const std::optional<DeviceLocks::Lock> held = DeviceLocks::find(chosen);
    lastOpenHint_ = held ? DeviceLocks::holderText(*held, openedAs_)
                         : QStringLiteral("%1 is in use by another program.").arg(openedAs_);
    return false;
}

void SerialControl::closeDevice() {
    port_.close();
    chosenNameLock_.reset();
}

void SerialControl::classifyOpenFailure(const QString& chosen, const QString& path,
                                        const QString& error) {
    const QSerialPort::SerialPortError code = port_.error();
    // A link whose device has gone is no device either.
    if (code == QSerialPort::DeviceNotFoundError || !deviceIsThere(chosen)) {
        if (knownDevices_.contains(chosen)) {
            lastOpenFailure_ = OpenFailure::DeviceGone;
            lastOpenHint_ = QStringLiteral("The device %1 has gone: it was there before and is "
                                           "not now (was the board's cable or adapter unplugged?).")
                                .arg(chosen);
        } else {
            lastOpenFailure_ = OpenFailure::NoDevice;
            lastOpenHint_ = QStringLiteral("There is no device %1 on this computer.").arg(chosen);
        }
        return;
    }
    lastOpenFailure_ = OpenFailure::Other;
    const QString reason = error.isEmpty() ? QStringLiteral("no reason given") : error;
    lastOpenHint_ = QStringLiteral("%1 would not open (%2).").arg(openedAs_, reason);
#ifdef Q_OS_UNIX
    // A file or a folder is no serial port, whatever its name.
    if (!isCharacterDevice(path))
        lastOpenHint_ = QStringLiteral("%1 is no serial port (%2).").arg(openedAs_, reason);
    if (code != QSerialPort::PermissionError)
        return;
    // A lock held by another program also reports a permission error, so
    // ask the system whether this user may use the device at all.
    if (!mayUse(path)) {
        lastOpenFailure_ = OpenFailure::NotPermitted;
        lastOpenHint_ = noPermissionText(openedAs_);
        return;
    }
    // The facility takes over the lock of a process that has died, so a lock
    // that refused the opening belongs to a program that runs (this one, too).
    for (const QString& name : {path, chosen}) {
        if (const std::optional<DeviceLocks::Lock> lock = DeviceLocks::find(name)) {
            lastOpenFailure_ = OpenFailure::HeldByOther;
            lastOpenHint_ = DeviceLocks::holderText(*lock, openedAs_);
            return;
        }
    }
#elif defined(Q_OS_WIN)
    Q_UNUSED(path);
    // Windows lets one program at a time open a COM port and refuses any other with "access
    // denied", which the toolkit reports as a permission error; a user's rights do not come
    // into it for a COM port.
    if (code == QSerialPort::PermissionError) {
        lastOpenFailure_ = OpenFailure::HeldByOther;
        lastOpenHint_ =
            QStringLiteral("%1 is in use by another program: Windows lets one program at a time "
                           "open a COM port. Close the other program and try again.")
                .arg(openedAs_);
    }
#else
    Q_UNUSED(path);
#endif
}

bool SerialControl::setOutput(const QByteArray& bytes) {
    if (!port_.isOpen())
        return false;
    if (port_.write(bytes) != bytes.size())
        return false;
    // Hand the bytes to the system now: a port closed right after a message
    // (the stop command) would otherwise drop what is still queued here.
    port_.flush();
    // The line sends one character after the other: these leave once those
    // before them have.
    wireFreeAt_ = std::max(wireFreeAt_, Clock::now()) + long(bytes.size()) * characterTime();
    return true;
}

bool SerialControl::drainOutput() {
    if (!port_.isOpen())
        return true;
    const Clock::time_point start = Clock::now();
    const Clock::duration perChar = characterTime();
    qint64 queued = port_.bytesToWrite();
#ifdef Q_OS_UNIX
    const int fd = int(port_.handle());
    int systemQueued = 0;
    if (::ioctl(fd, TIOCOUTQ, &systemQueued) == 0)
        queued += systemQueued;
#elif defined(Q_OS_WIN)
    // The toolkit's write in flight may be counted in both, which only lengthens the bound.
    const HANDLE handle = HANDLE(port_.handle());
    queued += std::max(driverOutputQueue(handle), 0LL);
#endif
    // Bounded by the time the queued bytes need at this speed: a device that
    // has gone, or one held back, cannot keep the program here.
    const Clock::time_point deadline =
        std::max<Clock::time_point>(start + long(queued) * perChar, wireFreeAt_) + kDrainMargin;
    const auto msLeft = [&] {
        return int(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
    };

    // What the facility still holds goes to the system first.
    while (port_.isOpen() && port_.bytesToWrite() > 0 && msLeft() > 0) {
        if (!port_.waitForBytesWritten(msLeft()))
            break;
    }
    if (!port_.isOpen())
        return false;
    bool empty = port_.bytesToWrite() == 0;
#ifdef Q_OS_UNIX
    // tcdrain has no time-out of its own: sleep while the system's queue
    // empties, and call it only once that is empty, when what is left is the
    // UART's own FIFO, which a line without flow control empties within a
    // few character times.
    while (empty) {
        int left = 0;
        if (::ioctl(fd, TIOCOUTQ, &left) != 0 || left == 0)
            break;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            empty = false;
            break;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(
            {deadline - now, std::max<Clock::duration>(left * perChar, 1ms), kQueuePollMax}));
    }
    if (empty)
        ::tcdrain(fd);
    else
        ::tcflush(fd, TCOFLUSH); // would leave at the wrong speed, or hold the close up
#elif defined(Q_OS_WIN)
    // FlushFileBuffers has no time-out of its own either: sleep while the driver's output
    // queue empties, then throw away what is left at the bound, as Linux flushes it.
    if (empty) {
        const OutputDrain::Queue driver{[handle] { return driverOutputQueue(handle); },
                                        [] { return Clock::now(); },
                                        [](Clock::duration d) { std::this_thread::sleep_for(d); }};
        empty = OutputDrain::waitForEmpty(driver, deadline, perChar, kQueuePollMax);
    }
    if (!empty)
        ::PurgeComm(handle, PURGE_TXABORT | PURGE_TXCLEAR);
#endif
    if (empty)
        std::this_thread::sleep_until(std::min(deadline, wireFreeAt_ + kDrainMargin));
    return empty;
}

int SerialControl::msUntilSent() const {
    if (!port_.isOpen())
        return 0;
    qint64 queued = port_.bytesToWrite();
#ifdef Q_OS_UNIX
    int systemQueued = 0;
    if (::ioctl(int(port_.handle()), TIOCOUTQ, &systemQueued) == 0)
        queued += systemQueued;
#elif defined(Q_OS_WIN)
    queued += std::max(driverOutputQueue(HANDLE(port_.handle())), 0LL);
#endif
    const Clock::time_point now = Clock::now();
    if (queued == 0 && now >= wireFreeAt_ + kDrainMargin)
        return 0;
    // The same moment drainOutput sleeps until.
    const Clock::time_point until =
        std::max<Clock::time_point>(now + long(queued) * characterTime(), wireFreeAt_) +
        kDrainMargin;
    return int(std::max<long>(1, long(std::chrono::ceil<std::chrono::milliseconds>(until - now).count())));
}

bool SerialControl::lineStillThere() const {
    if (!port_.isOpen() || !lostReason_.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    // A device that went away (the far end of a pseudo-terminal closed, an
    // adapter unplugged) hangs up its open descriptor, even when a new device
    // now has its name.
    pollfd p{int(port_.handle()), POLLIN, 0};
    if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        return false;
#endif
    return deviceIsThere(closingPath_);
}

void SerialControl::closeWhenSent() {
    if (!port_.isOpen())
        return;
    if (const int ms = msUntilSent(); ms > 0) {
        closingPath_ = devicePathInUse();
        closeTimer_.start(ms);
    } else {
        setPortOpen(false);
    }
}

void SerialControl::sayFarewell() {
    if (farewell_.isEmpty() || !port_.isOpen())
        return;
    setOutput(farewell_);
    drainOutput();
}

QByteArray SerialControl::Input() {
    QByteArray bytes = std::exchange(salvaged_, {});
    if (port_.isOpen())
        bytes += port_.readAll();
    return bytes;
}

void SerialControl::discardInput() {
    // The receive buffer fills when window events run, so bytes that came in
    // since the last event pass still wait in the system: take those in and
    // drop them too, a buffer at a time. Bounded, so that a board that never
    // stops talking cannot hold the program here; its flood then fails the
    // reply's exact count instead.
    Input();
    for (int i = 0; i < 16 && fetchPending(); ++i)
        Input();
}

int16_t SerialControl::InBufferCount() const {
    const qint64 waiting = salvaged_.size() + (port_.isOpen() ? port_.bytesAvailable() : 0);
    return int16_t(qMin<qint64>(waiting, 32767));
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
    return InBufferCount() >= count;
}

void SerialControl::onError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError ||
        error == QSerialPort::WriteError) {
        // Left open, the port reports the same error again and again in a
        // tight loop: close it at the first one.
        lostReason_ = lossCause();
        // What the board sent before it went away stays readable: closing
        // empties the facility's buffer, so take it out first.
        if (port_.isOpen()) {
            salvaged_ += port_.readAll();
            closeDevice();
        }
        port_.clearError();
        emit lostDevice(lostReason_);
    }
}

QString SerialControl::lossCause() const {
#ifdef Q_OS_UNIX
    // A device file that has gone says it all (a pseudo-terminal whose other end closed, a USB
    // adapter once the system has removed it).
    if (!QFileInfo::exists(openedChosen_))
        return QStringLiteral("the device %1 has gone; was the board's cable or adapter "
                              "unplugged?")
            .arg(openedAs_);
    // A line that hung up (the other end closed, an adapter pulled out) reads as its end:
    // such a read sets no error of its own, and the facility's text is then that of whatever
    // call failed last. Ask the line itself.
    if (port_.isOpen()) {
        pollfd line{int(port_.handle()), POLLIN, 0};
        if (::poll(&line, 1, 0) == 1 && (line.revents & POLLHUP) != 0)
            return QStringLiteral("%1 hung up: the other end closed the line, or the device was "
                                  "unplugged")
                .arg(openedAs_);
    }
#endif
    const QString reason = port_.errorString();
    return QStringLiteral("%1: %2").arg(openedAs_,
                                        reason.isEmpty() ? QStringLiteral("device error") : reason);
}

QString SerialControl::openFailureMessage() const {
    // A device that is not there is no port held by another host: say that
    // alone (the line names the device).
    if ((lastOpenFailure_ == OpenFailure::NoDevice ||
         lastOpenFailure_ == OpenFailure::DeviceGone) &&
        !lastOpenHint_.isEmpty())
        return lastOpenHint_;
    QString text = QStringLiteral("Com Port Already Open by another host");
    if (!lastOpenHint_.isEmpty())
        text += QStringLiteral("\r\n") + lastOpenHint_;
    return text;
}
