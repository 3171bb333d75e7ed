#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

/// moth-cli, or another program, run as a script runs it: its exit code and what it printed
/// (byte for byte, one character a byte).
struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline QString cli() {
    return QStringLiteral(MOTH_BIN_DIR "/moth-cli");
}

/// Waits for a started process to end; every exchange has its time-outs (500 ms a command),
/// and an image takes some seconds at 9600 baud.
inline CliResult finishProcess(QProcess& p, const QString& what) {
    EXPECT_TRUE(p.waitForFinished(60000)) << what.toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << what.toStdString();
    return {p.exitCode(), QString::fromLatin1(p.readAllStandardOutput()),
            QString::fromLatin1(p.readAllStandardError())};
}

inline CliResult runProcess(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return finishProcess(p, args.join(' '));
}

inline CliResult runCli(const QStringList& args) {
    return runProcess(cli(), args);
}
