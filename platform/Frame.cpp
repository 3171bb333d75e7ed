#include "platform/Frame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

Frame::Frame(const QString& caption, QWidget* parent) : QWidget(parent) {
    // Opaque, so that an expanded frame hides the controls it is drawn over.
    setAutoFillBackground(true);
    captionColour_ = palette().color(QPalette::WindowText);
    setCaption(caption);
}

void Frame::setCaption(const QString& caption) {
    caption_ = caption;
    QString shown = caption;
    shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    setAccessibleName(shown);
    update();
}

void Frame::setCaptionColour(const QColor& colour) {
    captionColour_ = colour;
    update();
}

void Frame::setHeight(int pixels) {
    setGeometry(x(), y(), width(), pixels);
}

void Frame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm(font());
    // The border runs through the middle of the caption line.
    const int top = fm.height() / 2;
    const QRect box = rect().adjusted(0, top, -1, -1);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(box.adjusted(1, 1, 0, 0));

    if (caption_.isEmpty())
        return;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    const QRect text = fm.boundingRect(QRect(0, 0, width(), fm.height()), flags, caption_);
    const QRect gap(6, 0, text.width() + 4, fm.height());
    p.fillRect(gap, palette().window());
    p.setPen(isEnabled() ? captionColour_
                         : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(gap.adjusted(2, 0, 0, 0), flags, caption_);
}

void Frame::mousePressEvent(QMouseEvent* event) {
    // A press on a control inside that the control did not take (a label's)
    // reaches the frame too; only a press on the frame's own area counts.
    pressed_ = event->button() == Qt::LeftButton && !childAt(event->position().toPoint());
    if (pressed_)
        event->accept();
    else
        event->ignore();
}

void Frame::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (!click) {
        event->ignore();
        return;
    }
    event->accept();
    emit Click();
}
