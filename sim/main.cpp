// moth-board: an evaluation board on a pseudo-terminal, for the demo and the
// end-to-end tests. See README.md for the command line.
#include "sim/Clock.h"
#include "sim/EventLog.h"
#include "sim/Options.h"
#include "sim/PacedLine.h"
#include "sim/Pty.h"
#include "sim/Simulator.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) {
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "moth-board: %s\n%s", parsed.error.c_str(), usageText().c_str());
        return 2;
    }
    const Options& options = parsed.options;
    PacedLine::setPaced(options.paced);

    // The stop signals stay blocked except while the loop sleeps in ppoll(),
    // so one can never slip in between the check and the sleep.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    EventLog log(monotonicNow());
    std::string error;
    if (!log.open(options.rxDump, options.txDump, options.events, error)) {
        std::fprintf(stderr, "moth-board: %s\n", error.c_str());
        return 1;
    }
    Pty pty;
    if (!pty.open(options.linkPath, error)) {
        std::fprintf(stderr, "moth-board: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", pty.devicePath().c_str());
    std::fflush(stdout);

    Simulator simulator(options, pty, log);
    return simulator.run(stopRequested, waitMask);
}
