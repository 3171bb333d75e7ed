#pragma once

#include <QImage>
#include <QString>

#include <QStringList>

#include <functional>

class QMenu;
class QWidget;

/// Pictures of a chart or a whole window as the user sees it: PNG at the screen's resolution or
/// twice it, or SVG (by the file name's suffix), and a copy on the clipboard.
namespace Picture {

/// What a chart's picture writes around it, so that a saved or copied picture explains itself:
/// a title line (model, run date, channel), the names of its axes with their units, and the
/// texts along them (left, middle, right under the chart; top, middle, bottom beside it). Empty
/// texts are left out.
struct Caption {
    QString title;
    QString xAxis;
    QString yAxis;
    QStringList xTexts;
    QStringList yTexts;
};

/// Gives a chart its caption, asked for each time its picture is taken (so it names the run shown
/// then). A chart without one is pictured alone.
void setCaption(QWidget& chart, std::function<Caption()> caption);

/// The widget drawn into an image of `scale` times the screen's device pixels (1 or 2).
QImage image(QWidget& widget, int scale);

/// Writes the widget's picture (with its caption around it, where it has one): SVG for a name
/// ending in ".svg" (whatever the case; its size is scale times the widget's), PNG otherwise.
/// Returns what went wrong, or an empty text.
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
