#pragma once

#include <QString>

/// What the main window's Download button does: identify the chip, erase it,
/// check and write the firmware image that fits it, start it, and open the
/// evaluation window of the chip's kind.
namespace DownloadProcedure {

void DownloadButton_Click();

/// The message of a failed port opening, with a second line when the system
/// refused the device for lack of rights.
QString portOpenFailureMessage();

/// The text shown when the chip does not answer identify.
QString resetFailureMessage();

/// The folder the firmware paths start from: a test's own folder when set;
/// else the first of the executable's folder and the installed data folder
/// that holds ASM (see ProgramFiles); else the executable's folder.
QString programFolder();
void setProgramFolderForTests(const QString& folder);

} // namespace DownloadProcedure
