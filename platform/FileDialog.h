#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

/// The one way the program asks for a file name: Qt's standard file dialogs. Every dialog starts
/// in the folder of the last file chosen in any of them (the working folder before the first),
/// a save dialog with the name it proposes. Tests install a hook that picks the name (or cancels
/// with an empty one) without a dialog.
namespace FileDialog {

/// Folder: an existing folder is chosen (the filter is not used); it becomes the folder the
/// next dialog starts in.
enum class Mode { Save, Open, Folder };

struct Request {
    Mode mode;
    QString caption;
    /// Name filters as QFileDialog takes them, ";;" between two.
    QString filter;
    /// Save: the file name proposed, without a folder ("RKT70C2-2026-12-18-214530.csv").
    QString proposedName = {};
    /// Where the dialog starts, filled in by getFileName: the last folder used, followed by the
    /// proposed name for a save.
    QString start = {};
};

/// The chosen path, or empty when the user cancelled. Saving asks before replacing a file. A
/// path chosen makes its folder the one the next dialog starts in.
QString getFileName(QWidget* parent, const Request& request);

/// The folder the next dialog starts in; empty for the working folder. Setting it empty starts
/// afresh (a new run of the program).
QString lastFolder();
void setLastFolder(const QString& folder);

/// Several existing files chosen at once (the request's mode is taken as Open); empty when the
/// user cancelled. A hook answers with the names one a line.
QStringList getFileNames(QWidget* parent, const Request& request);

/// Replaces the dialogs by a hook; an empty function restores them.
void setHook(std::function<QString(const Request&)> hook);

} // namespace FileDialog
