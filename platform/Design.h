#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QMainWindow;
class QWidget;

/// Small helpers for windows whose design gives every control's place in
/// twips, its font in points and its colours as RGB.
namespace Design {

inline const QColor kLightGrey(192, 192, 192);
/// Captions and texts of disabled controls: dark grey, readable on the light grey.
inline const QColor kDisabledGrey(128, 128, 128);

/// Names the control (so tests and tools find it) and places it, in twips
/// from the top left corner of its parent's client area.
void place(QWidget* w, const char* name, int left, int top, int width, int height);

QFont font(const char* family, double points, bool bold = false, bool italic = false);

void setTextColour(QWidget* w, const QColor& colour);

/// Gives the window a light grey client area of the design's size (in twips)
/// as its central widget, named "client", and returns it. Each time the window
/// is shown it is fitted to its screen's free area (fitToScreen).
QWidget* clientArea(QMainWindow* window, int widthTwips, int heightTwips);

/// Fits a window made by clientArea to a free screen area (`available`, in
/// the screen's coordinates). Where the window with its menu bar and frame
/// fits, nothing changes. Where it does not, the client area moves into a
/// scroll area (named "clientScroll") that becomes the central widget, and the
/// window takes the free area's size at most and lies inside it; the client
/// area and every control in it keep their size and place. A window already
/// scrolling that fits again is sized to show all of its client area.
void fitToScreen(QMainWindow* window, const QRect& available);

/// Lets the client area grow, below and to the right, to hold a control that
/// has grown beyond its design size (an expanded group), and shrink back to
/// its design size, no smaller, when it no longer needs to; then fits its
/// window to the screen again.
void holdInClientArea(QWidget* control);
/// Window, button and field backgrounds.
void setBackground(QWidget* w, const QColor& colour);

} // namespace Design
