#include "platform/Browser.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace Browser {

void open(const QUrl& url, std::function<void()> failed) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) {
        // Without a desktop's own opener xdg-open runs the browser it finds in
        // the foreground, so it may outlive the program. The process has no
        // parent for that reason: at the program's end nothing kills it, and
        // it is deleted once it has ended.
        auto* process = new QProcess;
        process->setProgram(xdgOpen);
        process->setArguments({QString::fromUtf8(url.toEncoded())});
        // Its messages ("no method available for opening ...") and the
        // browser's go where the program's own go; nothing piles up in a pipe.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process,
                         [process, failed](int code, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || code != 0)
                                 failed();
                             process->deleteLater();
                         });
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [process, failed](QProcess::ProcessError error) {
                             if (error != QProcess::FailedToStart)
                                 return;
                             failed();
                             process->deleteLater();
                         });
        process->start();
        return;
    }
#endif
    if (!QDesktopServices::openUrl(url))
        failed();
}

} // namespace Browser
