#pragma once

#include <QString>

class QLabel;
class QWidget;

/// A brief note over a window that goes by itself: one line at the bottom of the window, above
/// its controls, for some seconds. It takes no click and changes nothing of the window's layout
/// ("Run saved to ..."), where a message box would ask for one.
namespace Notice {

inline constexpr int kShownMs = 6000;

/// Shows the text over the bottom of the window for `ms` milliseconds; a note already shown
/// there takes the new text and its time starts again.
void show(QWidget& window, const QString& text, int ms = kShownMs);

/// The note shown over the window now, or null.
QLabel* current(QWidget& window);

} // namespace Notice
