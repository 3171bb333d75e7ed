#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

/// Pictures of a chart or a whole window as the user sees it: PNG at the screen's resolution or
/// twice it, or SVG (by the file name's suffix), and a copy on the clipboard.
namespace Picture {

/// The widget drawn into an image of `scale` times the screen's device pixels (1 or 2).
QImage image(QWidget& widget, int scale);

/// Writes the widget's picture: SVG for a name ending in ".svg" (whatever the case; its size is
/// scale times the widget's), PNG otherwise. Returns what went wrong, or an empty text.
QString save(QWidget& widget, const QString& path, int scale);

/// Puts the widget's picture, at the screen's resolution, on the clipboard.
void copy(QWidget& widget);

/// The name a save dialog proposes for a picture, without its suffix; empty: the widget's name.
using NameOf = std::function<QString()>;

/// Appends "Save Picture...", "Save Picture at Twice the Resolution..." and "Copy Picture" for
/// the widget to a menu. Saving asks for the file name through FileDialog, proposing `name`
/// with ".png" (blanks made '-'); a failed write is told in a message box.
void addActions(QMenu& menu, QWidget& widget, NameOf name = {});

/// Gives a chart a context menu (right click) with its picture actions, followed by what `more`
/// adds (the window's own items). The chart's inner widgets leave their right clicks to it.
void installMenu(QWidget& chart, std::function<void(QMenu&)> more = {}, NameOf name = {});

} // namespace Picture
