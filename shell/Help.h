#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

/// The Help menu of every window: the user guide in the system's browser and
/// the About box.
namespace Help {

/// The guide's place inside the program's data folders (see ProgramFiles).
inline const QString kGuideFile = QStringLiteral("doc/guide.html");
/// The id of the guide's section on downloading the firmware.
inline const QString kDownloadingSection = QStringLiteral("downloading");
/// The id of the guide's contents, the list of its sections that Help, Index opens.
inline const QString kContentsSection = QStringLiteral("contents");

/// The file URL of the user guide, at a section when one is named (the id of
/// its heading); an empty URL when the guide is in neither data folder.
QUrl guideUrl(const QString& section = {});

/// Opens the guide in the system's browser, or in a window of the program
/// where no browser takes it; a box says why when the guide is missing.
void openGuide(const QString& section = {});

/// The program's name and version, the Qt version and the licence.
QString aboutText();
void showAbout();

/// Connects the window's menu items HelpIndex (the guide's contents), HelpHelp (the guide) and
/// HelpAbout, where it has them.
void connectMenu(QWidget* window);

/// Replaces the system's browser by a hook that gets each URL the program
/// asks to open and says whether a browser took it (tests); an empty
/// function restores the browser.
void setUrlOpener(std::function<bool(const QUrl&)> opener);

} // namespace Help
