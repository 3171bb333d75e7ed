/*
 * Draws a line edit's text cut with an ellipsis when it is wider than the field, while text()
 * stays whole; measuring and painting both go through textArea, so they agree on the width.
 */
#include "platform/DisplayField.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

DisplayField::DisplayField(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

QRect DisplayField::textArea() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // The same inset as the field's own text: two pixels either side.
    return contents.adjusted(2, 0, -2, 0);
}

QString DisplayField::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, textArea().width());
}

void DisplayField::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    // Elision returns text that fits unchanged, and the base class then paints it as usual.
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The base painting is skipped for cut text, so the panel is drawn here first, beneath it.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textArea(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
