#include "support/ProgramFixture.h"

#include "app/ProgramWiring.h"
#include "platform/FileDialog.h"
#include "platform/Program.h"
#include "platform/SerialLine.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/MessageRecorder.h"
#include "support/OpenedUrls.h"

#include <QApplication>

#include <memory>

namespace {
int ends = 0;
std::unique_ptr<SerialLine> programLine;

void endProgramRun() {
    // The windows hold the line: they go first, and no factory is left that would hand a
    // new one the line that goes.
    Windows::destroyAll();
    Windows::setMainFactory({});
    using Id = Windows::Id;
    for (Id id : {Id::SAR_MOTH, Id::SD_MOTH, Id::SAR_MOTH_Analysis, Id::SD_MOTH_Analysis})
        Windows::setFactory(id, {});
    Program::setCleanup({});
    programLine.reset();
}
} // namespace

void ProgramFixture::startProgram() {
    endProgramRun();
    global::resetAll();
    programLine = std::make_unique<SerialLine>(global::TimerExpired);
    ProgramWiring::install(*qApp, *programLine);
}

SerialLine& ProgramFixture::line() {
    return *programLine;
}

MainWindow& ProgramFixture::moth() {
    return ProgramWiring::mainWindow();
}

void ProgramFixture::SetUp() {
    // No test talks to a real serial port of the machine: COM 1 to COM 3 name
    // no device until a test attaches a simulated board.
    for (const char* var : {"MOTH_COM1", "MOTH_COM2", "MOTH_COM3"})
        qputenv(var, "/dev/moth-test-no-such-device");
    startProgram();
    MessageRecorder::install();
    MessageRecorder::clear();
    OpenedUrls::install();
    OpenedUrls::clear();
    FileDialog::setLastFolder({});
    ends = 0;
    Program::setEndHook([] { ++ends; });
}

void ProgramFixture::TearDown() {
    endProgramRun();
    Program::setEndHook({});
}

int ProgramFixture::endRequests() const {
    return ends;
}
