#pragma once

#include <QObject>
#include <QTimer>

/// A window timer with an interval in milliseconds and an enabled switch. An
/// interval of 0 means the timer never fires, whatever its enabled state.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    int Interval() const { return interval_; }
    void setInterval(int ms);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Whether the timer will fire: enabled with a non-zero interval.
    bool running() const { return timer_.isActive(); }

signals:
    /// Fires every Interval milliseconds while enabled.
    void fired();

private:
    void apply();

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = true;
};
