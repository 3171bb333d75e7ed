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
/// as its central widget, named "client", and returns it.
QWidget* clientArea(QMainWindow* window, int widthTwips, int heightTwips);
/// Window, button and field backgrounds.
void setBackground(QWidget* w, const QColor& colour);

} // namespace Design
