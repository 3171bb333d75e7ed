#pragma once

// What every robustness case checks once the program has dealt with a bad
// board or a bad file: which boxes it showed, that it slept while it waited
// rather than spinning, and that it still runs its events.

#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>

/// Wall-clock time and the process's CPU time from the start of a case.
class CaseClock {
public:
    CaseClock() : cpuStartMs_(cpuMs()) { wall_.start(); }
    qint64 wallMs() const { return wall_.elapsed(); }
    double cpuUsedMs() const { return cpuMs() - cpuStartMs_; }

private:
    static double cpuMs() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    QElapsedTimer wall_;
    double cpuStartMs_;
};

/// A wait that spins keeps a core busy for all of its time-out; one that
/// sleeps on the event loop uses a few per cent. Half the wall-clock time,
/// plus a quarter of a second for drawing windows and charts, lies far from
/// both.
inline ::testing::AssertionResult sleptWhileWaiting(const CaseClock& clock) {
    const double wall = double(clock.wallMs());
    const double cpu = clock.cpuUsedMs();
    if (cpu <= 0.5 * wall + 250)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "used " << cpu << " ms of CPU in " << wall << " ms";
}

/// Whether the program still runs its events: a timer of no delay fires.
inline bool stillResponsive() {
    QObject context;
    bool fired = false;
    QTimer::singleShot(0, &context, [&] { fired = true; });
    return waitUntil([&] { return fired; }, 2000);
}

/// The boxes shown since the recorder was last cleared, as "title: text";
/// every one must be a warning with the exclamation icon.
inline QStringList shownBoxes() {
    QStringList boxes;
    for (const MessageBox::Shown& s : MessageRecorder::shown()) {
        EXPECT_EQ(s.icon, MessageBox::Icon::Exclamation) << s.text.toStdString();
        boxes << s.title + ": " + s.text;
    }
    return boxes;
}

/// The text a run shows when the board went away: the system's reason in
/// brackets, then the samples the run has.
inline QRegularExpression lostConnectionBox(int samples) {
    return QRegularExpression(
        QString("^Warning: The connection to the board was lost \\(.+\\)\\. The acquisition "
                "stopped after %1 samples\\.$")
            .arg(samples));
}

/// Every box is matched by one pattern, in order.
inline ::testing::AssertionResult boxesMatch(const QStringList& boxes,
                                             const QList<QRegularExpression>& patterns) {
    bool ok = boxes.size() == patterns.size();
    for (qsizetype i = 0; ok && i < boxes.size(); ++i)
        ok = patterns[i].match(boxes[i]).hasMatch();
    if (ok)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "boxes shown:";
    for (const QString& b : boxes)
        failure << "\n  " << b.toStdString();
    failure << "\nexpected:";
    for (const QRegularExpression& p : patterns)
        failure << "\n  " << p.pattern().toStdString();
    return failure;
}

/// A pattern that matches exactly this text.
inline QRegularExpression exactly(const QString& text) {
    return QRegularExpression("^" + QRegularExpression::escape(text) + "$");
}
