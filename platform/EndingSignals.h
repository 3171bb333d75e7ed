#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
class QWinEventNotifier;

/// The signals that end a program from outside: SIGINT (Ctrl+C), SIGTERM (a shutdown, `kill`)
/// and SIGHUP (the terminal closed). While an object of this class lives, they no longer end the
/// process on the spot: the handler only writes the signal's number to a pipe, and the event
/// loop reads it and emits `arrived`, so the program can send the board its stop command, let it
/// leave, keep what came and then end with `exitCode`. One object at a time; the handlers that
/// were there before come back when it goes.
///
/// On Windows a console control handler takes their place: Ctrl+C and Ctrl+Break come as SIGINT;
/// the console window closing, logging off and a shutdown as SIGTERM (the system gives the
/// program some 5 s for those before it ends it).
class EndingSignals : public QObject {
    Q_OBJECT
public:
    explicit EndingSignals(QObject* parent = nullptr);
    ~EndingSignals() override;
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    /// The first signal that came; 0 while none has.
    int first() const { return first_; }

    /// The exit code of a program that a signal ended, as shells report it: 128 + its number
    /// (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP).
    static int exitCode(int signal) { return 128 + signal; }
    /// "SIGINT", "SIGTERM", "SIGHUP"; "signal N" for any other.
    static QString name(int signal);

signals:
    /// A signal came (every one, the first and any later).
    void arrived(int signal);

private:
    void take();

    int first_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
#ifdef Q_OS_WIN
    std::unique_ptr<QWinEventNotifier> winNotifier_;
#endif
};
