#include "platform/AdapterNote.h"

#include "platform/SerialControl.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace {

void show(QMainWindow& window, const QString& note) {
    if (note.isEmpty())
        return;
    QStatusBar* bar = window.statusBar();
    auto* label = bar->findChild<QLabel*>(QStringLiteral("adapterNote"));
    if (!label) {
        // A permanent label: the bar's passing messages (a menu item's tip)
        // would wipe a message shown the ordinary way.
        label = new QLabel(bar);
        label->setObjectName(QStringLiteral("adapterNote"));
        // The sentence is longer than the window is wide: it wraps rather than
        // widening the window.
        label->setWordWrap(true);
        bar->addWidget(label, 1);
    }
    label->setText(note);
    bar->show();
}

} // namespace

void showAdapterNotes(QMainWindow& window, SerialControl& port) {
    // A note from an opening before the window was made (the download's).
    show(window, port.adapter().takeNote());
    QObject::connect(&port, &SerialControl::slowAdapter, &window, [&window, &port] {
        // A hidden window leaves the note to the one the user sees.
        if (window.isVisible())
            show(window, port.adapter().takeNote());
    });
}
