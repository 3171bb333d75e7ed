/*
 * Runs file choices through one remembered folder and one replaceable hook, both statics that last
 * as long as the process. Each request is copied and given its start, then answered by the hook if
 * one is set, otherwise by Qt's dialog. A non-empty answer moves the remembered folder; a cancel
 * leaves it alone.
 */
#include "platform/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace FileDialog {
namespace {
std::function<QString(const Request&)>& hook() {
    static std::function<QString(const Request&)> h;
    return h;
}

// Kept for this run of the program only: the program keeps no settings between runs.
QString& folder() {
    static QString f;
    return f;
}
} // namespace

QString getFileName(QWidget* parent, const Request& request) {
    Request r = request;
    const QDir in(folder().isEmpty() ? QDir::currentPath() : folder());
    r.start = r.mode == Mode::Save && !r.proposedName.isEmpty() ? in.filePath(r.proposedName)
                                                                : in.path();
    QString chosen;
    if (hook())
        chosen = hook()(r);
    else if (r.mode == Mode::Save)
        chosen = QFileDialog::getSaveFileName(parent, r.caption, r.start, r.filter);
    else if (r.mode == Mode::Folder)
        chosen = QFileDialog::getExistingDirectory(parent, r.caption, r.start);
    else
        chosen = QFileDialog::getOpenFileName(parent, r.caption, r.start, r.filter);
    // A chosen folder is kept itself, a chosen file by its parent: the file /data/runs/a.csv and
    // the folder /data/runs both store /data/runs.
    if (!chosen.isEmpty())
        folder() = r.mode == Mode::Folder ? QFileInfo(chosen).absoluteFilePath()
                                          : QFileInfo(chosen).absolutePath();
    return chosen;
}

QString lastFolder() {
    return folder();
}

void setLastFolder(const QString& f) {
    folder() = f;
}

QStringList getFileNames(QWidget* parent, const Request& request) {
    Request r = request;
    r.mode = Mode::Open;
    r.start = folder().isEmpty() ? QDir::currentPath() : folder();
    // Skipping empty parts turns a hook's empty answer into an empty list, so it reads as a cancel
    // and not as one nameless file.
    const QStringList chosen =
        hook() ? hook()(r).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
               : QFileDialog::getOpenFileNames(parent, r.caption, r.start, r.filter);
    if (!chosen.isEmpty())
        folder() = QFileInfo(chosen.front()).absolutePath();
    return chosen;
}

void setHook(std::function<QString(const Request&)> h) {
    hook() = std::move(h);
}

} // namespace FileDialog
