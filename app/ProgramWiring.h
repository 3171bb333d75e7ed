#pragma once

class EndingSignals;
class QApplication;

/// The one place that connects the windows and procedures of the program. The
/// snapshot tool and the tests wire the program the same way.
namespace ProgramWiring {

/// Application-wide settings and the window factories.
void install(QApplication& app);

/// What the program does last when it ends (the cleanup install hands to
/// Program): a run's stop command goes out and leaves the line, then the
/// port closes.
void endOfProgram();

/// While `endings` lives, SIGINT, SIGTERM and SIGHUP end the program as File,
/// Exit does (a run's stop command leaves the line, the port closes), with the
/// exit code 128 + the signal's number.
void endOnSignals(EndingSignals& endings);

} // namespace ProgramWiring
