// gtest main for every test program: an offscreen QApplication, and message
// boxes and browser requests recorded instead of shown, so that no test waits
// for a person.
#include "support/MessageRecorder.h"
#include "support/OpenedUrls.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <unistd.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    return rc;
}
