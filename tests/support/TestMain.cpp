// gtest main for every test program: an offscreen QApplication, and message
// boxes and browser requests recorded instead of shown, so that no test waits
// for a person.
#include "support/MessageRecorder.h"
#include "support/OpenedUrls.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's own screen is 800 by 800 pixels, narrower than the sigma-delta
    // window (878 pixels at 96 dpi), which would then scroll: the tests run on a desktop-sized
    // screen, and the cases for small screens give their free area themselves.
    const QString screenFile =
        QString("/tmp/moth-test-screen-%1-%2.json").arg(getuid()).arg(getpid());
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile file(screenFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920,)"
                       R"( "height": 1200, "logicalDpi": 96}]})");
            file.close();
            qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screenFile).toLocal8Bit());
        }
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt makes the folder itself with mode 0700; one made by hand with
        // 0755 only earns a warning on every start.
        qputenv("XDG_RUNTIME_DIR",
                QString("/tmp/moth-test-xdg-%1-%2").arg(getuid()).arg(getpid()).toLocal8Bit());
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    MessageRecorder::install();
    OpenedUrls::install();
    const int rc = RUN_ALL_TESTS();
    QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).removeRecursively();
    QFile::remove(screenFile);
    return rc;
}
