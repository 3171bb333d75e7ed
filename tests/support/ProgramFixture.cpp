#include "support/ProgramFixture.h"

#include "app/ProgramWiring.h"
#include "platform/Program.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/MessageRecorder.h"

#include <QApplication>

namespace {
int ends = 0;
}

void ProgramFixture::SetUp() {
    Windows::destroyAll();
    global::resetAll();
    ProgramWiring::install(*qApp);
    MessageRecorder::install();
    MessageRecorder::clear();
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
