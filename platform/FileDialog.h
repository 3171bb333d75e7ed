#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

/// The one way the program asks for a file name: Qt's standard file dialogs. Tests install a hook
/// that picks the name (or cancels with an empty one) without a dialog.
namespace FileDialog {

enum class Mode { Save, Open };

struct Request {
    Mode mode;
    QString caption;
    /// Name filters as QFileDialog takes them, ";;" between two.
    QString filter;
};

/// The chosen path, or empty when the user cancelled. Saving asks before replacing a file.
QString getFileName(QWidget* parent, const Request& request);

/// Several existing files chosen at once (the request's mode is taken as Open); empty when the
/// user cancelled. A hook answers with the names one a line.
QStringList getFileNames(QWidget* parent, const Request& request);

/// Replaces the dialogs by a hook; an empty function restores them.
void setHook(std::function<QString(const Request&)> hook);

} // namespace FileDialog
