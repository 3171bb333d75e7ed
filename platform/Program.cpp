#include "platform/Program.h"

#include <cstdio>
#include <cstdlib>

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

void end() {
    if (endHook()) {
        endHook()();
        return;
    }
    if (cleanupFn())
        cleanupFn()();
    std::fflush(nullptr);
    // _Exit skips static destructors: the windows may be in the middle of a
    // wait on the port, and tearing Qt objects down from there is not safe.
    std::_Exit(0);
}

} // namespace Program
