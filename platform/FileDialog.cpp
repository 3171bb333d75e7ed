#include "platform/FileDialog.h"

#include <QFileDialog>

namespace FileDialog {
namespace {
std::function<QString(const Request&)>& hook() {
    static std::function<QString(const Request&)> h;
    return h;
}
} // namespace

QString getFileName(QWidget* parent, const Request& request) {
    if (hook())
        return hook()(request);
    return request.mode == Mode::Save
               ? QFileDialog::getSaveFileName(parent, request.caption, QString(), request.filter)
               : QFileDialog::getOpenFileName(parent, request.caption, QString(), request.filter);
}

QStringList getFileNames(QWidget* parent, const Request& request) {
    if (hook())
        return hook()(request).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QFileDialog::getOpenFileNames(parent, request.caption, QString(), request.filter);
}

void setHook(std::function<QString(const Request&)> h) {
    hook() = std::move(h);
}

} // namespace FileDialog
