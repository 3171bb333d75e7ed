/*
 * Finds the user guide, opens it and wires up the Help menu. openGuide() gets a file URL from
 * guideUrl() and passes it to the browser or to a replacement hook; if neither takes it, the
 * program's own guide window shows it. An empty URL stands for a missing guide and leads to a
 * message instead.
 */
#include "shell/Help.h"

#include "platform/Browser.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFiles.h"
#include "shell/GuideWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QWidget>
#include <QtGlobal>

namespace Help {
namespace {
// One hook for the whole program, created on first use; while it is empty, the system's browser is
// used.
std::function<bool(const QUrl&)>& urlOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

// Where no browser takes the guide, the program shows it itself.
void openUrl(const QUrl& url) {
    // Copies the URL, so the callback stays valid even if it runs after this function has
    // returned.
    const auto inOwnWindow = [url] { GuideWindow::show(url); };
    if (!urlOpener())
        Browser::open(url, inOwnWindow);
    else if (!urlOpener()(url))
        inOwnWindow();
}
} // namespace

QUrl guideUrl(const QString& section) {
    const QString folder = ProgramFiles::folderHolding(kGuideFile);
    if (folder.isEmpty())
        return QUrl();
    QUrl url = QUrl::fromLocalFile(QDir(folder).absoluteFilePath(kGuideFile));
    // Set apart from the path, because fromLocalFile() would treat a '#' in it as part of the file
    // name.
    if (!section.isEmpty())
        url.setFragment(section);
    return url;
}

void openGuide(const QString& section) {
    const QUrl url = guideUrl(section);
    if (url.isEmpty()) {
        const QString exe = QCoreApplication::applicationDirPath();
        MessageBox::show(
            QString("The user guide %1 is neither beside the program (%2) nor in its data "
                    "folder (%3).")
                .arg(kGuideFile, QDir::toNativeSeparators(exe),
                     QDir::toNativeSeparators(ProgramFiles::installedDataFolder(exe))),
            "Warning");
        return;
    }
    openUrl(url);
}

QString aboutText() {
    // qVersion() is the Qt library running now, QT_VERSION_STR the one compiled against; the two
    // can differ.
    return QString("Mixed-signal Operations Test Harness (MOTH)\n"
                   "Version %1\n"
                   "Qt %2 (built with Qt %3)\n\n"
                   "Released under the MIT licence: see the file LICENSE of its source, or "
                   "the file copyright in the documentation folder of its package "
                   "(/usr/share/doc/moth).")
        .arg(QStringLiteral(MOTH_VERSION), QString::fromLatin1(qVersion()),
             QStringLiteral(QT_VERSION_STR));
}

void showAbout() {
    MessageBox::show(aboutText(), "About MOTH", MessageBox::Icon::Information);
}

// Call once per window: a second call would connect the items again and open everything twice. The
// window is the context object, so the connections end with it.
void connectMenu(QWidget* window) {
    if (QAction* index = window->findChild<QAction*>("HelpIndex"))
        QObject::connect(index, &QAction::triggered, window,
                         [] { openGuide(kContentsSection); });
    if (QAction* help = window->findChild<QAction*>("HelpHelp"))
        QObject::connect(help, &QAction::triggered, window, [] { openGuide(); });
    if (QAction* about = window->findChild<QAction*>("HelpAbout"))
        QObject::connect(about, &QAction::triggered, window, [] { showAbout(); });
}

void setUrlOpener(std::function<bool(const QUrl&)> opener) {
    urlOpener() = std::move(opener);
}

} // namespace Help
