#include "app/ProgramWiring.h"

#include "analysis/RunActions.h"
#include "analysis/SarAnalysisWindow.h"
#include "analysis/SdAnalysisWindow.h"
#include "link/MiscFunctions_Module.h"
#include "platform/AdapterNote.h"
#include "platform/EndingSignals.h"
#include "platform/Program.h"
#include "platform/SerialControl.h"
#include "platform/Timer.h"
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

void endOfProgram() {
    // A run that is under way is told to stop, and the command leaves the
    // line before the port closes (and the process with it).
    SerialControl& port = Windows::MOTH().MSComm1();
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

void install(QApplication& app) {
    // Windows are hidden and shown again (the main window around a message
    // box, for one); the program ends only through Exit or a close box.
    app.setQuitOnLastWindowClosed(false);
    app.setStyle(QStyleFactory::create("Fusion"));

    Program::setCleanup(endOfProgram);

    MainWindow::setDownloadProcedure(DownloadProcedure::DownloadButton_Click);
    // The runs' serial waits use the main window's line, made on first use.
    MiscFunctions_Module::useLine([]() -> SerialControl& { return Windows::MOTH().MSComm1(); },
                                  []() -> Timer& { return Windows::MOTH().Timer1(); });

    // The run commands (run files, the report, pictures) are added to each window as it is
    // made, so that the evaluation windows need not know the analysis folder.
    using Id = Windows::Id;
    Windows::setFactory(Id::SAR_MOTH, [] {
        auto* w = new SarWindow;
        RunActions::installEvaluationMenus(*w, Id::SAR_MOTH_Analysis);
        showAdapterNotes(*w, Windows::MOTH().MSComm1());
        NoiseTableWindow::installMenu(*w, Id::SAR_MOTH_Analysis);
        return w;
    });
    Windows::setFactory(Id::SD_MOTH, [] {
        auto* w = new SdWindow;
        RunActions::installEvaluationMenus(*w, Id::SD_MOTH_Analysis);
        showAdapterNotes(*w, Windows::MOTH().MSComm1());
        NoiseTableWindow::installMenu(*w, Id::SD_MOTH_Analysis);
        return w;
    });
    Windows::setFactory(Id::SAR_MOTH_Analysis, [] {
        auto* w = new SarAnalysisWindow;
        RunActions::installAnalysisMenus(*w, Id::SAR_MOTH_Analysis);
        return w;
    });
    Windows::setFactory(Id::SD_MOTH_Analysis, [] {
        auto* w = new SdAnalysisWindow;
        RunActions::installAnalysisMenus(*w, Id::SD_MOTH_Analysis);
        return w;
    });
}

} // namespace ProgramWiring
