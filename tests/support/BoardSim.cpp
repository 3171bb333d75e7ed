/*
 * Starts the simulator process with its logs in a temporary folder and takes the first line of its
 * standard output as the device path. An empty path marks a failed start, so ok() has to be
 * checked before attachAsCom() is used. The log accessors read their file from disk on each call,
 * so they also work after stop(), until the destructor removes the folder.
 */
#include "support/BoardSim.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {
constexpr int kStartTimeoutMs = 5000;
constexpr int kStopTimeoutMs = 3000;
} // namespace

BoardSim::BoardSim(const QStringList& args) {
    if (!dir_.isValid())
        return;
    QStringList all = args;
    all << "--rx-dump" << dir_.filePath("rx.bin") << "--tx-dump" << dir_.filePath("tx.bin")
        << "--events" << dir_.filePath("events.log");
    // Usage errors and diagnostics show up in the test's own output.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program(), all);
    if (!process_.waitForStarted(kStartTimeoutMs))
        return;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // The state test ends the wait early when the process exits without printing a path, for
    // example after a usage error.
    while (!process_.canReadLine() && process_.state() == QProcess::Running &&
           !deadline.hasExpired())
        process_.waitForReadyRead(int(deadline.remainingTime()));
    if (process_.canReadLine())
        devicePath_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
}

BoardSim::~BoardSim() {
    stop();
    // Only a variable that still holds this device is removed, so another simulator attached to
    // the same number since then keeps its setting.
    for (int n : attached_)
        if (qEnvironmentVariable(qPrintable(QString("MOTH_COM%1").arg(n))) == devicePath_)
            qunsetenv(qPrintable(QString("MOTH_COM%1").arg(n)));
}

QString BoardSim::program() {
    return QStringLiteral(MOTH_BIN_DIR "/moth-board");
}

void BoardSim::attachAsCom(int n) {
    qputenv(qPrintable(QString("MOTH_COM%1").arg(n)), devicePath_.toLocal8Bit());
    attached_.append(n);
}

QByteArray BoardSim::readLog(const char* name) const {
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray BoardSim::received() const {
    return readLog("rx.bin");
}

QByteArray BoardSim::sent() const {
    return readLog("tx.bin");
}

QStringList BoardSim::events() const {
    QStringList lines;
    for (const QByteArray& line : readLog("events.log").split('\n')) {
        // "0.5 9600 erase" gives "9600 erase"; the empty piece after the last newline has no blank
        // and is skipped.
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            lines.append(QString::fromLatin1(line.mid(space + 1)));
    }
    return lines;
}

void BoardSim::stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(kStopTimeoutMs)) {
        process_.kill();
        process_.waitForFinished(kStopTimeoutMs);
    }
}
