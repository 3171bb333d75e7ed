#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

/// Lets events run until the condition holds or timeoutMs pass; returns
/// whether it held. Use as EXPECT_TRUE(waitUntil(...)): Qt's QTRY_ macros
/// report to Qt Test, which a gtest program does not count as a failure.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}
