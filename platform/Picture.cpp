/*
 * Renders a widget into an image or an SVG file and offers this through context menu actions. A
 * menu action asks for a name through FileDialog, hands the path to the writing function and shows
 * the text it returns, if any, in a message box. The PNG and clipboard paths share one rendering
 * function, while SVG is painted straight into its generator.
 */
#include "platform/Picture.h"

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSvgGenerator>
#include <QWidget>

namespace Picture {

QImage image(QWidget& widget, int scale) {
    const QScreen* screen = widget.screen();
    // With a screen ratio of 1.5 and scale 2 the ratio is 3, so a 400 x 300 widget gives 1200 x
    // 900 pixels. Setting the same ratio on the image lets the widget draw in its own coordinates
    // and still fill it.
    const qreal ratio = (screen ? screen->devicePixelRatio() : 1.0) * scale;
    QImage out(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(widget.palette().window().color());
    widget.render(&out);
    return out;
}

QString save(QWidget& widget, const QString& path, int scale) {
    if (QFileInfo(path).suffix().compare("svg", Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setFileName(path);
        // The picture's size in millimetres is the widget's on the screen (times the scale).
        svg.setResolution(widget.logicalDpiX());
        // The view box keeps the widget's own coordinates while the size carries the scale: 400 x
        // 300 at scale 2 becomes an 800 x 600 picture with the same drawing enlarged.
        svg.setSize(widget.size() * scale);
        svg.setViewBox(QRect(QPoint(0, 0), widget.size()));
        svg.setTitle(widget.windowTitle().isEmpty() ? widget.objectName() : widget.windowTitle());
        QPainter painter;
        if (!painter.begin(&svg))
            return QString("%1 could not be written.").arg(QFileInfo(path).fileName());
        widget.render(&painter);
        // Ending the painter completes the file, so it comes before the size is looked at.
        painter.end();
        // The generator tells no write error; a file that is not there afterwards is one.
        return QFileInfo(path).size() > 0
                   ? QString()
                   : QString("%1 could not be written.").arg(QFileInfo(path).fileName());
    }
    // The format is named outright, so a path with some other suffix still gets PNG data.
    if (!image(widget, scale).save(path, "PNG"))
        return QString("%1 could not be written.").arg(QFileInfo(path).fileName());
    return {};
}

void copy(QWidget& widget) {
    QApplication::clipboard()->setImage(image(widget, 1));
}

namespace {
void saveAsked(QWidget& widget, int scale, const NameOf& name) {
    QString proposed = name ? name() : QString();
    if (proposed.isEmpty())
        proposed = widget.objectName().isEmpty() ? QString("picture") : widget.objectName();
    proposed.replace(' ', '-');
    QString path = FileDialog::getFileName(
        widget.window(), {FileDialog::Mode::Save,
                          scale == 1 ? "Save Picture" : "Save Picture at Twice the Resolution",
                          "PNG picture (*.png);;SVG picture (*.svg)", proposed + ".png"});
    if (path.isEmpty())
        return;
    // A name typed as "run" becomes "run.png"; "run.2" already counts as having a suffix and stays
    // as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += ".png";
    const QString fault = save(widget, path, scale);
    if (!fault.isEmpty())
        MessageBox::show(fault, "MOTH");
}
} // namespace

void addActions(QMenu& menu, QWidget& widget, NameOf name) {
    QWidget* target = &widget;
    // The widget is the connection's context object, so the connection goes when the widget does
    // and the captured pointer is not used after that.
    QObject::connect(menu.addAction("Save Picture..."), &QAction::triggered, target,
                     [target, name] { saveAsked(*target, 1, name); });
    QObject::connect(menu.addAction("Save Picture at Twice the Resolution..."), &QAction::triggered,
                     target, [target, name] { saveAsked(*target, 2, name); });
    QObject::connect(menu.addAction("Copy Picture"), &QAction::triggered, target,
                     [target] { copy(*target); });
}

void installMenu(QWidget& chart, std::function<void(QMenu&)> more, NameOf name) {
    // Only the inner widgets that exist at this call are switched over, so the chart has to be
    // complete before its menu is installed.
    for (QWidget* inner : chart.findChildren<QWidget*>())
        inner->setContextMenuPolicy(Qt::NoContextMenu);
    chart.setContextMenuPolicy(Qt::CustomContextMenu);
    QWidget* target = &chart;
    QObject::connect(&chart, &QWidget::customContextMenuRequested, target,
                     [target, more, name](const QPoint& at) {
                         // The menu opens without blocking and outlives this handler, so it lives
                         // on the heap and deletes itself on closing.
                         auto* menu = new QMenu(target);
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         addActions(*menu, *target, name);
                         if (more) {
                             menu->addSeparator();
                             more(*menu);
                         }
                         menu->popup(target->mapToGlobal(at));
                     });
}

} // namespace Picture
