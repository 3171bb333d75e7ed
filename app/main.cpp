// MOTH: start-up. Builds the object graph (which factory makes which window,
// which procedure the Download button runs) and shows the main window.
#include "app/ProgramWiring.h"
#include "platform/EndingSignals.h"
#include "platform/SerialLine.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before the window toolkit starts, so that they work without a
    // display (an install check on a server, a package test in a chroot).
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("moth %s\n", MOTH_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: moth [--version] [--help] [Qt options]\n"
                        "Starts the main window; COM n is the device in MOTH_COMn when set.\n"
                        "The user guide opens from Help, Help.\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    // The one serial line of the program; every window that talks to the board is handed it.
    SerialLine line(global::TimerExpired);
    ProgramWiring::install(app, line);
    // A shutdown, a closed terminal or Ctrl+C ends the program as File, Exit does.
    EndingSignals endings;
    ProgramWiring::endOnSignals(endings);
    ProgramWiring::mainWindow().show();
    const int code = app.exec();
    // The windows go before the application object they were made under.
    Windows::destroyAll();
    return code;
}
