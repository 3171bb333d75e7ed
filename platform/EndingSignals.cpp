#include "platform/EndingSignals.h"

#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>
#include <csignal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr std::array kSignals{SIGINT, SIGTERM
#ifdef SIGHUP
                              ,
                              SIGHUP
#endif
};

#ifdef Q_OS_UNIX
// The handler may only do what is safe in a signal handler: one write() of the number.
int signalPipe[2] = {-1, -1};
struct sigaction previous[kSignals.size()];

extern "C" void onEndingSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &number, 1);
    errno = saved;
}
#else
// Without pipes that the event loop can watch, the handler sets a flag that a timer looks at.
volatile std::sig_atomic_t pending = 0;
void (*previous[kSignals.size()])(int) = {};

extern "C" void onEndingSignal(int signal) {
    pending = signal;
    std::signal(signal, onEndingSignal);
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
#else
    pending = 0;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        previous[i] = std::signal(kSignals[i], onEndingSignal);
    poll_ = std::make_unique<QTimer>();
    connect(poll_.get(), &QTimer::timeout, this, &EndingSignals::take);
    poll_->start(50);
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
#else
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        std::signal(kSignals[i], previous[i]);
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
#else
    const int signal = pending;
    if (signal == 0)
        return;
    pending = 0;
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
