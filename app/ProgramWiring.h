#pragma once

class EndingSignals;
class MainWindow;
class QApplication;
class SerialLine;

/// The one place that connects the windows and procedures of the program. The
/// snapshot tool and the tests wire the program the same way.
namespace ProgramWiring {

/// Application-wide settings and the window factories; every window and
/// procedure that talks to the board is handed `line`, which must outlive the
/// windows (and whose timer must set the program-wide TimerExpired).
void install(QApplication& app, SerialLine& line);

/// The main window of the program, made on first use, for the start-ups that
/// show or drive it (the program, the snapshot tool, the benchmarks, tests).
MainWindow& mainWindow();

/// What the program does last when it ends (the cleanup install hands to
/// Program): a run's stop command goes out and leaves the line, then the
/// port closes.
void endOfProgram(SerialLine& line);

/// While `endings` lives, SIGINT, SIGTERM and SIGHUP end the program as File,
/// Exit does (a run's stop command leaves the line, the port closes), with the
/// exit code 128 + the signal's number.
void endOnSignals(EndingSignals& endings);

} // namespace ProgramWiring
