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

#include <optional>

namespace Picture {
namespace {

// The caption of a chart lives in a child object of it, gone with the chart.
class CaptionHolder : public QObject {
public:
    CaptionHolder(QWidget& chart, std::function<Caption()> caption)
        : QObject(&chart), caption_(std::move(caption)) {
        setObjectName("PictureCaption");
    }
    Caption caption() const { return caption_ ? caption_() : Caption{}; }

private:
    std::function<Caption()> caption_;
};

std::optional<Caption> captionOf(const QWidget& widget) {
    const auto* holder =
        widget.findChild<const CaptionHolder*>("PictureCaption", Qt::FindDirectChildrenOnly);
    if (!holder)
        return std::nullopt;
    return holder->caption();
}

// Room around a captioned chart, in pixels: the title line above, the axis texts and the name of
// the horizontal axis under it, the vertical axis's texts and name on its left.
constexpr int kTitle = 22;
constexpr int kUnder = 36;
constexpr int kLeft = 84;
constexpr int kRight = 10;

QSize pictureSize(const QWidget& widget, const std::optional<Caption>& caption) {
    return caption ? widget.size() + QSize(kLeft + kRight, kTitle + kUnder) : widget.size();
}

// The widget with its caption around it, on a white ground.
void paint(QPainter& p, QWidget& widget, const std::optional<Caption>& caption) {
    if (!caption) {
        widget.render(&p);
        return;
    }
    const QSize size = pictureSize(widget, caption);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QRect chart(QPoint(kLeft, kTitle), widget.size());
    p.setPen(Qt::black);
    QFont bold = p.font();
    bold.setBold(true);
    p.save();
    p.setFont(bold);
    p.drawText(QRect(0, 2, size.width(), kTitle - 4), Qt::AlignCenter, caption->title);
    p.restore();
    const Qt::Alignment under[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < caption->xTexts.size() && i < 3; ++i)
        p.drawText(QRect(chart.left(), chart.bottom() + 2, chart.width(), 16),
                   under[i] | Qt::AlignTop, caption->xTexts[i]);
    p.drawText(QRect(chart.left(), chart.bottom() + 18, chart.width(), 16), Qt::AlignCenter,
               caption->xAxis);
    const int ys[] = {chart.top(), chart.center().y(), chart.bottom()};
    for (int i = 0; i < caption->yTexts.size() && i < 3; ++i)
        p.drawText(QRect(20, ys[i] - 8, kLeft - 24, 16), Qt::AlignRight | Qt::AlignVCenter,
                   caption->yTexts[i]);
    p.save();
    p.translate(2, chart.bottom());
    p.rotate(-90);
    p.drawText(QRect(0, 0, chart.height(), 16), Qt::AlignHCenter | Qt::AlignTop, caption->yAxis);
    p.restore();
    widget.render(&p, chart.topLeft());
}

} // namespace

void setCaption(QWidget& chart, std::function<Caption()> caption) {
    delete chart.findChild<CaptionHolder*>("PictureCaption", Qt::FindDirectChildrenOnly);
    new CaptionHolder(chart, std::move(caption));
}

QImage image(QWidget& widget, int scale) {
    const QScreen* screen = widget.screen();
    const qreal ratio = (screen ? screen->devicePixelRatio() : 1.0) * scale;
    const std::optional<Caption> caption = captionOf(widget);
    QImage out(pictureSize(widget, caption) * ratio, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(widget.palette().window().color());
    QPainter p(&out);
    paint(p, widget, caption);
    return out;
}

QString save(QWidget& widget, const QString& path, int scale) {
    if (QFileInfo(path).suffix().compare("svg", Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setFileName(path);
        // The picture's size in millimetres is the widget's on the screen (times the scale).
        const std::optional<Caption> caption = captionOf(widget);
        const QSize size = pictureSize(widget, caption);
        svg.setResolution(widget.logicalDpiX());
        svg.setSize(size * scale);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(caption                          ? caption->title
                     : widget.windowTitle().isEmpty() ? widget.objectName()
                                                      : widget.windowTitle());
        QPainter painter;
        if (!painter.begin(&svg))
            return QString("%1 could not be written.").arg(QFileInfo(path).fileName());
        paint(painter, widget, caption);
        painter.end();
        // The generator tells no write error; a file that is not there afterwards is one.
        return QFileInfo(path).size() > 0
                   ? QString()
                   : QString("%1 could not be written.").arg(QFileInfo(path).fileName());
    }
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
    if (QFileInfo(path).suffix().isEmpty())
        path += ".png";
    const QString fault = save(widget, path, scale);
    if (!fault.isEmpty())
        MessageBox::show(fault, "MOTH");
}
} // namespace

void addActions(QMenu& menu, QWidget& widget, NameOf name) {
    QWidget* target = &widget;
    QObject::connect(menu.addAction("Save Picture..."), &QAction::triggered, target,
                     [target, name] { saveAsked(*target, 1, name); });
    QObject::connect(menu.addAction("Save Picture at Twice the Resolution..."), &QAction::triggered,
                     target, [target, name] { saveAsked(*target, 2, name); });
    QObject::connect(menu.addAction("Copy Picture"), &QAction::triggered, target,
                     [target] { copy(*target); });
}

void installMenu(QWidget& chart, std::function<void(QMenu&)> more, NameOf name) {
    for (QWidget* inner : chart.findChildren<QWidget*>())
        inner->setContextMenuPolicy(Qt::NoContextMenu);
    chart.setContextMenuPolicy(Qt::CustomContextMenu);
    QWidget* target = &chart;
    QObject::connect(&chart, &QWidget::customContextMenuRequested, target,
                     [target, more, name](const QPoint& at) {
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
