#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

#include "analysis/core/RunReport.h"
#include "cli/core/AcquireSettings.h"

class SerialControl;

// The subcommands of moth-cli, one function each: it takes its parsed and
// checked options and returns the exit code. Messages go to standard error,
// results to standard output.

namespace cli {

enum ExitCode : int {
    Done = 0,
    /// The board or the line failed, a file could not be read or written, or standard output
    /// could not be written; an acquisition that brought no sample.
    Failed = 1,
    /// The command line was wrong.
    Usage = 2,
    /// An acquisition ended with some of the samples asked for missing; the run file holds
    /// those that came.
    SamplesMissing = 3,
    // A signal that ended an acquisition (what came is kept) gives 128 + its number.
};

struct PortsOptions {
    bool json = false;
};

struct IdentifyOptions {
    /// The device path, COM1 to COM3 already mapped.
    QString port;
};

struct DownloadOptions {
    QString port;
    /// Empty: the model's image from the ASM folder.
    QString firmware;
    bool quiet = false;
};

struct AcquireOptions {
    QString port;
    AcquireSettings settings;
    /// Empty: no run file; "-": standard output.
    QString output;
    bool json = false;
    /// No progress on a terminal.
    bool quiet = false;
    /// Sigma-delta: the clock divider the board's firmware has at the start.
    int boardDivider = 0;
};

struct AnalyseOptions {
    QStringList files;
    bool json = false;
    /// --report: the document (.pdf or .html) of the run, or of the comparison.
    QString report;
    /// --compare: the runs side by side, as a tab-separated table (or in the document).
    bool compare = false;
};

/// Right after the port opened: the note about a slow USB serial adapter on
/// standard error, once per device in a run of moth-cli.
void printAdapterNote(SerialControl& port);

int runPorts(const PortsOptions& options);
int runIdentify(const IdentifyOptions& options);
int runDownload(const DownloadOptions& options);
int runAcquire(const AcquireOptions& options);
int runAnalyse(const AnalyseOptions& options);

/// The run report's figures of one run as `analyse --json` prints them; file is the run file's
/// name as given.
QJsonObject reportJson(const QString& file, const RunReport& report);

/// The device a --port text names: COM1 to COM3 as the window maps them, anything else as the
/// path it is.
QString portDevice(const QString& text);

} // namespace cli
