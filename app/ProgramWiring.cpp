#include "app/ProgramWiring.h"

#include "analysis/RunActions.h"
#include "analysis/SarAnalysisWindow.h"
#include "analysis/SdAnalysisWindow.h"
#include "platform/AdapterNote.h"
#include "platform/EndingSignals.h"
#include "platform/Program.h"
#include "platform/SerialLine.h"
#include "sar/SarWindow.h"
#include "shell/DownloadButton.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "sigmadelta/SdWindow.h"
#include "sweep/NoiseTableWindow.h"

#include <QApplication>
#include <QStyleFactory>

#include <utility>

namespace ProgramWiring {

MainWindow& mainWindow() {
    return Windows::MOTH();
}

void endOfProgram(SerialLine& line) {
    // A run that is under way is told to stop, and the command leaves the
    // line before the port closes (and the process with it).
    SerialControl& port = line.MSComm1();
    port.sayFarewell();
    port.setPortOpen(false);
}

void endOnSignals(EndingSignals& endings) {
    // The first signal ends the program; one that comes while it ends changes nothing.
    QObject::connect(&endings, &EndingSignals::arrived, &endings,
                     [&endings, ended = false](int) mutable {
                         if (std::exchange(ended, true))
                             return;
                         Program::end(EndingSignals::exitCode(endings.first()));
                     });
}

void install(QApplication& app, SerialLine& line) {
    // Windows are hidden and shown again (the main window around a message
    // box, for one); the program ends only through Exit or a close box.
    app.setQuitOnLastWindowClosed(false);
    app.setStyle(QStyleFactory::create("Fusion"));

    Program::setCleanup([&line] { endOfProgram(line); });

    MainWindow::setDownloadProcedure(DownloadProcedure::DownloadButton_Click);

    // Every window that talks to the board is handed the one line. The run commands (run
    // files, the report, pictures) are added to each window as it is made, so that the
    // evaluation windows need not know the analysis folder.
    using Id = Windows::Id;
    Windows::setMainFactory([&line] { return new MainWindow(line); });
    Windows::setFactory(Id::SAR_MOTH, [&line] {
        auto* w = new SarWindow(line);
        RunActions::installEvaluationMenus(*w, Id::SAR_MOTH_Analysis, line);
        showAdapterNotes(*w, line.MSComm1());
        NoiseTableWindow::installMenu(*w, Id::SAR_MOTH_Analysis, line);
        return w;
    });
    Windows::setFactory(Id::SD_MOTH, [&line] {
        auto* w = new SdWindow(line);
        RunActions::installEvaluationMenus(*w, Id::SD_MOTH_Analysis, line);
        showAdapterNotes(*w, line.MSComm1());
        NoiseTableWindow::installMenu(*w, Id::SD_MOTH_Analysis, line);
        return w;
    });
    Windows::setFactory(Id::SAR_MOTH_Analysis, [&line] {
        auto* w = new SarAnalysisWindow;
        RunActions::installAnalysisMenus(*w, Id::SAR_MOTH_Analysis, line);
        return w;
    });
    Windows::setFactory(Id::SD_MOTH_Analysis, [&line] {
        auto* w = new SdAnalysisWindow;
        RunActions::installAnalysisMenus(*w, Id::SD_MOTH_Analysis, line);
        return w;
    });
}

} // namespace ProgramWiring
