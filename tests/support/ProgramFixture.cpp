#include "support/ProgramFixture.h"

#include "app/ProgramWiring.h"
#include "platform/FileDialog.h"
#include "platform/Program.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/MessageRecorder.h"
#include "support/OpenedUrls.h"

#include <QApplication>

namespace {
int ends = 0;
}

void ProgramFixture::SetUp() {
    // No test talks to a real serial port of the machine: COM 1 to COM 3 name
    // no device until a test attaches a simulated board.
    for (const char* var : {"MOTH_COM1", "MOTH_COM2", "MOTH_COM3"})
        qputenv(var, "/dev/moth-test-no-such-device");
    Windows::destroyAll();
    global::resetAll();
    ProgramWiring::install(*qApp);
    MessageRecorder::install();
    MessageRecorder::clear();
    OpenedUrls::install();
    OpenedUrls::clear();
    FileDialog::setLastFolder({});
    ends = 0;
    Program::setEndHook([] { ++ends; });
}

void ProgramFixture::TearDown() {
    Windows::destroyAll();
    Program::setEndHook({});
}

int ProgramFixture::endRequests() const {
    return ends;
}
