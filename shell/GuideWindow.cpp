#include "shell/GuideWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>

namespace GuideWindow {
namespace {

// Escape closes it.
class GuideBrowser : public QTextBrowser {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }
};

QPointer<QTextBrowser>& window() {
    static QPointer<QTextBrowser> guide;
    return guide;
}

QTextBrowser* make() {
    auto* guide = new GuideBrowser;
    guide->setObjectName(QStringLiteral("GuideWindow"));
    guide->setAttribute(Qt::WA_DeleteOnClose);
    guide->setWindowTitle(QStringLiteral("MOTH user guide"));
    // Links out of the guide go to the system; its own sections stay here.
    guide->setOpenExternalLinks(true);
    // A page of text about 80 characters wide, never taller than the screen.
    QSize size(760, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    guide->resize(size);
    return guide;
}

} // namespace

QTextBrowser& show(const QUrl& url) {
    QPointer<QTextBrowser>& guide = window();
    if (!guide)
        guide = make();
    // The fragment scrolls to the heading that carries it as its id.
    guide->setSource(url);
    guide->show();
    guide->raise();
    guide->activateWindow();
    return *guide;
}

QTextBrowser* current() {
    return window().data();
}

} // namespace GuideWindow
