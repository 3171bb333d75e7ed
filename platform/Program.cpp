#include "platform/Program.h"

#include <QCoreApplication>

namespace Program {
namespace {
std::function<void()>& cleanupFn() {
    static std::function<void()> f;
    return f;
}
std::function<void()>& endHook() {
    static std::function<void()> f;
    return f;
}
} // namespace

void setCleanup(std::function<void()> cleanup) {
    cleanupFn() = std::move(cleanup);
}
void setEndHook(std::function<void()> hook) {
    endHook() = std::move(hook);
}

void end(int exitCode) {
    if (endHook()) {
        endHook()();
        return;
    }
    if (cleanupFn())
        cleanupFn()();
    // Nothing waits inside a handler, so the program leaves its event loop as
    // usual: the loop returns to main at once (a window that a run's end would
    // open now does not start a loop of its own), and main takes the windows
    // down before the application object.
    QCoreApplication::exit(exitCode);
}

} // namespace Program
