#pragma once

#include <QString>
#include <QStringList>

/// Where the program finds the files it ships with (the firmware folder ASM,
/// the user guide): beside its executable first, as in the build tree and in a
/// copied folder, then in the installed data folder, <prefix>/share/moth for a
/// program installed as <prefix>/bin/moth.
namespace ProgramFiles {

/// The installed data folder that belongs to an executable in that folder.
QString installedDataFolder(const QString& executableFolder);

/// The first of the executable's folder and its installed data folder that
/// holds the file or folder `relative`; empty when neither does.
QString folderHolding(const QString& executableFolder, const QString& relative);

/// The same for the running program's executable.
QString folderHolding(const QString& relative);

/// The user's own data folder for the program: moth in the folder that
/// XDG_DATA_HOME names, ~/.local/share/moth when it is unset (on Windows the
/// local application data folder).
QString userDataFolder();

/// The folders whose ASM folder the download looks in for a firmware image,
/// in this order: the executable's folder, the user's data folder, the
/// installed data folder. The image the build makes for the board simulator
/// lies beside the executable; a real chip's images go into the user's data
/// folder (or beside a copy of the program).
QStringList firmwareFolders(const QString& executableFolder);
QStringList firmwareFolders();

} // namespace ProgramFiles
