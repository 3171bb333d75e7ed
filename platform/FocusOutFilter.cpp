#include "platform/FocusOutFilter.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

FocusOutFilter::FocusOutFilter(QObject* parent, std::function<void()> lostFocus)
    : QObject(parent), lostFocus_(std::move(lostFocus)) {}

void FocusOutFilter::install(QWidget* control, std::function<void()> lostFocus) {
    // A control that hands its focus on (a list box holding the toolkit's) loses it where it
    // went.
    QWidget* holder = control;
    while (holder->focusProxy())
        holder = holder->focusProxy();
    holder->installEventFilter(new FocusOutFilter(control, std::move(lostFocus)));
}

void FocusOutFilter::detachAll(QWidget* window) {
    // The filter has no meta-object of its own, so it is told apart by its C++ type.
    for (QObject* o : window->findChildren<QObject*>())
        if (auto* f = dynamic_cast<FocusOutFilter*>(o))
            f->lostFocus_ = nullptr;
}

bool FocusOutFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && lostFocus_)
        lostFocus_();
    return QObject::eventFilter(watched, event);
}
