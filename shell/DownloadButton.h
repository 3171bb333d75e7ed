#pragma once

#include <QString>
#include <QStringList>

/// What the main window's Download button does: identify the chip, read and
/// check the firmware image that fits it, and only then erase the chip, write
/// the image and start it, and open the evaluation window of the chip's kind.
/// The exchange runs as a session on the main window's driver: the click
/// starts it and returns, and the window stays responsive meanwhile; the
/// messages, the buttons, the progress bar and the evaluation window follow
/// the session's end. A failed bootloader step's message has its cause on a
/// second line.
namespace DownloadProcedure {

/// Starts a download; a click while one runs does nothing.
void DownloadButton_Click();

/// Whether a download started by the button is under way.
bool running();

/// The text shown when the chip does not answer identify (the cause follows
/// on a line of its own).
QString resetFailureMessage();

/// The folders whose ASM folder the download looks in for the model's image,
/// in order: a test's own folder alone when set; else beside the executable,
/// the user's data folder, the installed data folder (see ProgramFiles).
QStringList programFolders();
void setProgramFolderForTests(const QString& folder);

} // namespace DownloadProcedure
