#pragma once

#include <functional>

/// Ending the program. The windows' Exit items and close boxes end the whole
/// program at once, also during a download or a run: there is nothing to save,
/// and what an exchange under way would still do nobody looks at any more.
namespace Program {

/// Ends the program now: runs the cleanup (a run under way is told to stop,
/// and the serial port is closed once that has left, so its lock file goes
/// with it) and leaves the program's event loop, which returns exitCode (a
/// signal that ends the program gives 128 + its number). With an end hook
/// installed (tests) it calls the hook instead and returns.
void end(int exitCode = 0);

void setCleanup(std::function<void()> cleanup);
void setEndHook(std::function<void()> hook);

} // namespace Program
