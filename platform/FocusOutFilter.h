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
    /// Silences every filter on the window's controls. A window calls this
    /// from its destructor: the toolkit hides a window while destroying it,
    /// and the focus leaving a box then must not reach a reaction of the
    /// window that is already gone.
    static void detachAll(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> lostFocus_;
};
