#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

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

void show(const QString& text, const QString& title, Icon icon) {
    if (hook()) {
        hook()(Shown{text, title, icon});
        return;
    }
    QMessageBox::Icon qicon = QMessageBox::Warning;
    if (icon == Icon::Information)
        qicon = QMessageBox::Information;
    else if (icon == Icon::Critical)
        qicon = QMessageBox::Critical;
    QMessageBox box(qicon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace MessageBox
