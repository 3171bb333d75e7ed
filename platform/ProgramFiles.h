#pragma once

#include <QString>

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

} // namespace ProgramFiles
