/*
 * Routes each message either to an installed hook or to a modal Qt box. The hook is looked up on
 * every call, so it must be set before the message it is meant to catch.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace MessageBox {
namespace {
std::function<void(const Shown&)>& hook() {
    static std::function<void(const Shown&)> h;
    return h;
}
} // namespace

void setHook(std::function<void(const Shown&)> h) {
    hook() = std::move(h);
}

void show(const QString& text, const QString& title, Icon icon, std::function<void()> help) {
    if (hook()) {
        // The hook receives the help action without it having run, and may call it to act as the
        // Help button.
        hook()(Shown{text, title, icon, std::move(help)});
        return;
    }
    QMessageBox::Icon qicon = QMessageBox::Warning;
    if (icon == Icon::Information)
        qicon = QMessageBox::Information;
    else if (icon == Icon::Critical)
        qicon = QMessageBox::Critical;
    QMessageBox box(qicon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    QAbstractButton* helpButton = help ? box.addButton(QMessageBox::Help) : nullptr;
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    if (helpButton && box.clickedButton() == helpButton)
        help();
}

} // namespace MessageBox
