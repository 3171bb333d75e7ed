#pragma once

// The program's side of a serial line, for tests of the board simulator that
// talk to it below the program's own serial code: a raw terminal at a given
// speed, non-blocking reads with time-outs.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class RawPort {
public:
    RawPort(const QString& path, speed_t speed) {
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0)
            return;
        termios tio{};
        tcgetattr(fd_, &tio);
        cfmakeraw(&tio);
        cfsetspeed(&tio, speed);
        tcsetattr(fd_, TCSANOW, &tio);
    }
    ~RawPort() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    void send(const QByteArray& b) {
        ASSERT_EQ(::write(fd_, b.constData(), size_t(b.size())), b.size());
    }

    // Reads until `count` bytes came or `timeoutMs` passed; returns what came.
    QByteArray read(qsizetype count, int timeoutMs) {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < count && clock.elapsed() < timeoutMs) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, int(timeoutMs - clock.elapsed())) <= 0)
                break;
            char buf[1024];
            const ssize_t n =
                ::read(fd_, buf, size_t(std::min<qsizetype>(count - got.size(), 1024)));
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        return got;
    }

    // Reads until `done(got)` holds or `timeoutMs` passed; returns what came.
    template <typename Done> QByteArray readUntil(Done done, int timeoutMs) {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (!done(got) && clock.elapsed() < timeoutMs) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, int(timeoutMs - clock.elapsed())) <= 0)
                break;
            char buf[1024];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        return got;
    }

    // What is waiting a moment after the first byte has come: bytes sent in
    // one piece, or the two or three of a paced reply that came meanwhile.
    QByteArray readFirstPiece(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return {};
        QThread::msleep(2);
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        return n > 0 ? QByteArray(buf, n) : QByteArray();
    }

    // Everything that arrives within `ms`.
    QByteArray readFor(int ms) { return read(1 << 20, ms); }

    // True when the other end has gone: a read gives end of file or an error
    // other than "try again".
    bool hungUp(int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            pollfd p{fd_, POLLIN, 0};
            poll(&p, 1, int(timeoutMs - clock.elapsed()));
            char buf[1024];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return true;
        }
        return false;
    }

private:
    int fd_ = -1;
};
