/*
 * Works out where the program's data may lie, from the folder of the executables and the user's
 * data location. A lookup for one file tries the executables' folder before the installed one and
 * gives an empty text if neither holds it. The firmware list puts the user's folder between those
 * two and does not check that any of them exists.
 */
#include "platform/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// The build sets the data folder relative to the folder of the executables
// (GNU install directories: "../share/moth" for bin/ and share/).
#ifndef MOTH_DATA_FROM_BIN
#define MOTH_DATA_FROM_BIN "../share/moth"
#endif

namespace ProgramFiles {

QString installedDataFolder(const QString& executableFolder) {
    // With the default setting, /usr/bin gives /usr/share/moth.
    return QDir::cleanPath(executableFolder + "/" + QStringLiteral(MOTH_DATA_FROM_BIN));
}

QString folderHolding(const QString& executableFolder, const QString& relative) {
    for (const QString& folder : {executableFolder, installedDataFolder(executableFolder)}) {
        if (QFileInfo::exists(folder + "/" + relative))
            return folder;
    }
    return QString();
}

QString folderHolding(const QString& relative) {
    return folderHolding(QCoreApplication::applicationDirPath(), relative);
}

QString userDataFolder() {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           "/moth");
}

QStringList firmwareFolders(const QString& executableFolder) {
    QStringList folders;
    // All three paths are cleaned, so equal folders compare equal as text. For a program in
    // ~/.local/bin, the user's and the installed folder can both be ~/.local/share/moth, which is
    // then listed once.
    for (const QString& folder : {QDir::cleanPath(executableFolder), userDataFolder(),
                                  installedDataFolder(executableFolder)})
        if (!folders.contains(folder))
            folders << folder;
    return folders;
}

QStringList firmwareFolders() {
    return firmwareFolders(QCoreApplication::applicationDirPath());
}

} // namespace ProgramFiles
