#pragma once

#include <QObject>

#include <functional>

/// Raises a control's LostFocus reaction: the focus leaving the control for
/// another one. Opening a list box's own popup is not leaving the box.
class FocusOutFilter : public QObject {
public:
    FocusOutFilter(QObject* parent, std::function<void()> lostFocus);

    /// Watches the control and calls lostFocus each time it loses the focus.
    static void install(QWidget* control, std::function<void()> lostFocus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> lostFocus_;
};
