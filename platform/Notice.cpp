/*
 * Shows a label, made as a direct child of the window, that removes itself. The label is found
 * again by its object name, so no pointer is kept here that could outlive the window. A further
 * call reuses the label and restarts the timer it owns, whose timeout deletes the label.
 */
#include "platform/Notice.h"

#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace Notice {
namespace {
constexpr char kName[] = "Notice";
// Pixels between the note and the window's edges.
constexpr int kMargin = 8;
} // namespace

QLabel* current(QWidget& window) {
    return window.findChild<QLabel*>(kName, Qt::FindDirectChildrenOnly);
}

void show(QWidget& window, const QString& text, int ms) {
    QLabel* note = current(window);
    if (!note) {
        note = new QLabel(&window);
        note->setObjectName(kName);
        note->setAutoFillBackground(true);
        QPalette p = note->palette();
        p.setColor(QPalette::Window, QColor(255, 255, 225));
        p.setColor(QPalette::WindowText, Qt::black);
        note->setPalette(p);
        note->setFrameShape(QFrame::Box);
        note->setMargin(4);
        note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* timer = new QTimer(note);
        timer->setObjectName("NoticeTimer");
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, note, &QObject::deleteLater);
    }
    note->setText(text);
    note->setAccessibleName(text);
    note->adjustSize();
    // The width is capped to leave the margin on both sides, but stays at least 1: in a window 400
    // wide the cap is 384, and a note 200 wide starts at x 100.
    const int width = std::min(note->width(), std::max(window.width() - 2 * kMargin, 1));
    note->resize(width, note->height());
    note->move((window.width() - width) / 2, window.height() - note->height() - kMargin);
    note->raise();
    note->show();
    note->findChild<QTimer*>("NoticeTimer")->start(ms);
}

} // namespace Notice
