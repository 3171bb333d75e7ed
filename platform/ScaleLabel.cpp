#include "platform/ScaleLabel.h"

#include <QFontMetrics>
#include <QMetaObject>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

namespace {
// Kept free between the label and the control beside it, in pixels.
constexpr int kGap = 1;
// Below this the text would be too small to read; narrower room than that cuts it.
constexpr double kSmallestPoints = 6.0;
} // namespace

ScaleLabel::ScaleLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

int ScaleLabel::textWidth(const QFont& font) const {
    // The advance, and a pixel either side for the overhang of bold glyphs.
    const QMargins m = contentsMargins();
    return QFontMetrics(font).horizontalAdvance(text()) + 2 + m.left() + m.right() + 2 * margin();
}

void ScaleLabel::room(int& left, int& right) const {
    const QWidget* parent = parentWidget();
    left = 0;
    right = parent ? parent->width() : design_.right() + 1;
    if (!parent)
        return;
    for (const QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == this || w->isWindow() || !w->isVisibleTo(parent))
            continue;
        const QRect g = w->geometry();
        if (g.bottom() < design_.top() || g.top() > design_.bottom())
            continue;
        if (g.right() < design_.left())
            left = std::max(left, g.right() + 1 + kGap);
        else if (g.left() > design_.right())
            right = std::min(right, g.left() - kGap);
    }
    // A design that already overlaps its neighbour keeps at least its own place.
    left = std::min(left, design_.left());
    right = std::max(right, design_.right() + 1);
}

QRect ScaleLabel::fittedRect() const {
    if (!design_.isValid())
        return geometry();
    const int needed = textWidth(font());
    if (needed <= design_.width())
        return design_;
    int left = 0;
    int right = 0;
    room(left, right);
    QRect r = design_;
    r.setLeft(std::max(left, design_.right() + 1 - needed));
    if (r.width() < needed)
        r.setRight(std::min(right, r.left() + needed) - 1);
    return r;
}

QFont ScaleLabel::fontFor(int width) const {
    QFont f = font();
    if (textWidth(f) <= width)
        return f;
    // Shrink in quarter points until the text fits.
    double points = f.pointSizeF() > 0 ? f.pointSizeF() : 8.0;
    while (points > kSmallestPoints) {
        points = std::max(kSmallestPoints, points - 0.25);
        f.setPointSizeF(points);
        if (textWidth(f) <= width)
            break;
    }
    return f;
}

QFont ScaleLabel::shownFont() const {
    return fontFor(fittedRect().width());
}

void ScaleLabel::applyFit() {
    fitPending_ = false;
    const QRect r = fittedRect();
    if (r == geometry())
        return;
    adjusting_ = true;
    setGeometry(r);
    applied_ = r;
    adjusting_ = false;
}

void ScaleLabel::adoptPlace() {
    if (adjusting_)
        return;
    // Moved or resized by the window. Its rows are always taken over; its left edge and width
    // only where they differ from what the widening made of them, so that moving a widened label
    // up or down keeps its place's left edge and width.
    const QRect g = geometry();
    if (!design_.isValid()) {
        design_ = g;
    } else {
        if (g.x() != applied_.x())
            design_.moveLeft(g.x());
        if (g.width() != applied_.width())
            design_.setWidth(g.width());
        design_.moveTop(g.y());
        design_.setHeight(g.height());
    }
    applied_ = g;
    applyFit();
}

void ScaleLabel::moveEvent(QMoveEvent* event) {
    QLabel::moveEvent(event);
    adoptPlace();
}

void ScaleLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    adoptPlace();
}

void ScaleLabel::paintEvent(QPaintEvent*) {
    // A new text is seen here: widen or narrow the label after this paint.
    if (fittedRect() != geometry() && !fitPending_) {
        fitPending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { applyFit(); }, Qt::QueuedConnection);
    }
    QPainter painter(this);
    painter.setFont(fontFor(width()));
    const QRect area = contentsRect().adjusted(margin() + 1, margin(), -margin() - 1, -margin());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), text(),
                          foregroundRole());
}

void ScaleLabelSet::write(const std::string& maxText, const std::string& midText,
                          const std::string& minText) const {
    max.setText(QString::fromStdString(maxText));
    mid.setText(QString::fromStdString(midText));
    min.setText(QString::fromStdString(minText));
}

void ScaleLabelSet::copyFrom(const QLabel& maxFrom, const QLabel& midFrom,
                             const QLabel& minFrom) const {
    max.setText(maxFrom.text());
    mid.setText(midFrom.text());
    min.setText(minFrom.text());
}

void ScaleLabelSet::clear() const {
    max.setText(QString());
    mid.setText(QString());
    min.setText(QString());
}
