#include "platform/EndingSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <QWinEventNotifier>

#include <atomic>

#include <windows.h>
#endif

namespace {

#ifdef Q_OS_UNIX
constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};

// The handler may only do what is safe in a signal handler: one write() of the number.
int signalPipe[2] = {-1, -1};
struct sigaction previous[kSignals.size()];

extern "C" void onEndingSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &number, 1);
    errno = saved;
}
#elif defined(Q_OS_WIN)
// Windows has no SIGTERM or SIGHUP from outside: it tells a console program of Ctrl+C, Ctrl+Break,
// its console window closing, the user logging off and a shutdown through a console control
// handler, which the system calls on a thread of its own. The handler keeps the event as the
// signal a POSIX program gets for it and sets an event object that the event loop watches.
std::atomic<int> pending{0};
HANDLE arrivedEvent = nullptr;
HANDLE endedEvent = nullptr;
// After a handler returns from a close, logoff or shutdown event, the system ends the process
// at once (and after 5 s whatever the handler does): the handler waits, up to this long, for
// the program to have stopped its run and let the stop command leave.
constexpr DWORD kEndingWaitMs = 4500;

BOOL WINAPI onConsoleEvent(DWORD event) {
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        signal = SIGINT;
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        signal = SIGTERM;
        break;
    default:
        return FALSE;
    }
    pending = signal;
    ::SetEvent(arrivedEvent);
    if (signal == SIGTERM)
        ::WaitForSingleObject(endedEvent, kEndingWaitMs);
    return TRUE;
}
#endif

} // namespace

EndingSignals::EndingSignals(QObject* parent) : QObject(parent) {
#ifdef Q_OS_UNIX
    if (::pipe(signalPipe) != 0)
        return;
    for (int fd : signalPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &EndingSignals::take);
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    // A signal that comes while the program waits in a system call lets that call go on.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &previous[i]);
#elif defined(Q_OS_WIN)
    // Made once: a handler that the system called just before the last object went may still
    // set or wait on them.
    if (arrivedEvent == nullptr)
        arrivedEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (endedEvent == nullptr)
        endedEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::ResetEvent(arrivedEvent);
    ::ResetEvent(endedEvent);
    if (arrivedEvent == nullptr || endedEvent == nullptr)
        return;
    pending = 0;
    winNotifier_ = std::make_unique<QWinEventNotifier>(arrivedEvent);
    connect(winNotifier_.get(), &QWinEventNotifier::activated, this, &EndingSignals::take);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#endif
}

EndingSignals::~EndingSignals() {
#ifdef Q_OS_UNIX
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    notifier_.reset();
    for (int& fd : signalPipe) {
        ::close(fd);
        fd = -1;
    }
#elif defined(Q_OS_WIN)
    if (!winNotifier_)
        return;
    // A close event's handler waits for this: the program has done what it does before it ends.
    ::SetEvent(endedEvent);
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    winNotifier_.reset();
#endif
}

void EndingSignals::take() {
#ifdef Q_OS_UNIX
    unsigned char numbers[16];
    ssize_t n = 0;
    while ((n = ::read(signalPipe[0], numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < n; ++i) {
            if (first_ == 0)
                first_ = numbers[i];
            emit arrived(numbers[i]);
        }
#elif defined(Q_OS_WIN)
    const int signal = pending.exchange(0);
    if (signal == 0)
        return;
    if (first_ == 0)
        first_ = signal;
    emit arrived(signal);
#endif
}

QString EndingSignals::name(int signal) {
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
#ifdef SIGHUP
    case SIGHUP:
        return QStringLiteral("SIGHUP");
#endif
    }
    return QStringLiteral("signal %1").arg(signal);
}
