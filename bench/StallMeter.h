#pragma once

#include <QApplication>
#include <QString>

#include <algorithm>
#include <chrono>

/// The application of a benchmark that measures how long the window thread
/// stays away from its event loop: each event (a timer, bytes on the port, a
/// queued call) is timed from its delivery until its handler returns, and the
/// longest while measuring is kept. A sleep in a handler (a drain before a
/// close, say) counts in full; a nested event loop would count as one event.
class StallMeter : public QApplication {
public:
    using QApplication::QApplication;

    void startMeasuring() {
        measuring_ = true;
        longest_ = {};
        where_.clear();
    }
    void stopMeasuring() { measuring_ = false; }
    /// Also counts work done outside the loop (a click the bench calls directly).
    void count(std::chrono::steady_clock::duration busy) { longest_ = std::max(longest_, busy); }
    /// The receiver and event type of the longest, for a look at what it was.
    QString where() const { return where_; }
    double longestMs() const {
        return std::chrono::duration<double, std::milli>(longest_).count();
    }

    bool notify(QObject* receiver, QEvent* event) override {
        if (!measuring_ || depth_ > 0)
            return QApplication::notify(receiver, event);
        ++depth_;
        const auto t0 = std::chrono::steady_clock::now();
        const int type = int(event->type());
        const char* name = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        const auto busy = std::chrono::steady_clock::now() - t0;
        if (busy > longest_)
            where_ = QString("%1, event %2").arg(name).arg(type);
        count(busy);
        --depth_;
        return handled;
    }

private:
    bool measuring_ = false;
    int depth_ = 0;
    std::chrono::steady_clock::duration longest_{};
    QString where_;
};
