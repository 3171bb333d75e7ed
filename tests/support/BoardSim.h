#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// Runs the board simulator bin/moth-board for one test, with its byte dumps
/// and event log in a temporary folder, and stops it when it goes out of scope.
///
///     BoardSim board({"--model", "B1"});
///     ASSERT_TRUE(board.ok());
///     board.attachAsCom(1); // the program's COM1 is now the simulator
///     ...
///     EXPECT_EQ(board.events(), QStringList({"9600 identify", "9600 erase"}));
class BoardSim {
public:
    explicit BoardSim(const QStringList& args = {});
    ~BoardSim();
    BoardSim(const BoardSim&) = delete;
    BoardSim& operator=(const BoardSim&) = delete;

    /// Path of the simulator executable.
    static QString program();

    /// True once the simulator runs and has printed its device path.
    bool ok() const { return !devicePath_.isEmpty(); }
    /// The pseudo-terminal to open, e.g. /dev/pts/3.
    QString devicePath() const { return devicePath_; }
    /// Points the program's COMn at the simulator (environment variable MOTH_COMn).
    void attachAsCom(int n);

    /// Every byte the simulator has received from the other end so far.
    QByteArray received() const;
    /// Every byte the simulator has sent so far.
    QByteArray sent() const;
    /// Event lines without their time stamp, e.g. "9600 erase", "57600 block 1".
    QStringList events() const;

    /// Ends the simulator (SIGTERM, then SIGKILL after 3 s); the device goes away.
    void stop();

private:
    QByteArray readLog(const char* name) const;

    QTemporaryDir dir_;
    QProcess process_;
    QString devicePath_;
    QList<int> attached_;
};
