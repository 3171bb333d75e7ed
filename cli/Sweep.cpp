/*
 * Runs the planned acquisitions one after another and rewrites the noise table after each, so that
 * the table keeps up with the runs even when the sweep ends early. One signal listener lives
 * across all runs: its count decides whether another run starts and, through a callback handed to
 * each run, whether the current one is to stop. Failures return at once; other outcomes are
 * gathered and become the exit code after the loop, where a signal outranks the rest.
 */
#include "cli/Sweep.h"

#include "cli/Acquire.h"
#include "cli/Output.h"

#include "analysis/core/NoiseTable.h"
#include "analysis/core/RunFile.h"
#include "analysis/document/NoiseTableDocument.h"
#include "platform/EndingSignals.h"

#include <QDir>

namespace cli {

namespace {

void say(const QString& text) {
    printErr(QStringLiteral("moth-cli sweep: ") + text + QLatin1Char('\n'));
}

bool writeTables(const QDir& folder, const NoiseTable& table) {
    const std::optional<RunError> fault = NoiseTableDocument::writeFiles(folder.path(), table);
    if (fault)
        say(QString::fromStdString(fault->message));
    return !fault;
}

} // namespace

int sweep(const SweepOptions& options) {
    const QDir folder(options.folder);
    if (!QDir().mkpath(options.folder)) {
        say(options.folder + QStringLiteral(": the folder cannot be made"));
        return Failed;
    }
    EndingSignals endings;
    int signalsCome = 0;
    QObject::connect(&endings, &EndingSignals::arrived, [&signalsCome] { ++signalsCome; });
    // The first signal ends the sweep after the run under way; a second one stops that run.
    const std::function<bool()> stopRun = [&signalsCome] { return signalsCome >= 2; };

    NoiseTable table;
    table.settings = options.plan.names;
    bool samplesMissing = false;
    const int total = int(options.plan.runs.size());
    int boardDivider = options.boardDivider;
    int code = Done;
    for (int i = 0; i < total && signalsCome == 0; ++i) {
        const SweepRun& planned = options.plan.runs[std::size_t(i)];
        AcquireOptions run;
        run.port = options.port;
        run.settings = planned.settings;
        run.output = folder.filePath(QString::fromStdString(planned.fileName));
        run.quiet = options.quiet;
        run.boardDivider = boardDivider;
        // Every run leaves the board at divider 0.
        boardDivider = 0;
        QStringList named;
        // Names and values pair by position, so a run must not have more values than the plan has
        // names. Names A, B with values 1, 2 give the label "run 1/6 A=1 B=2: ".
        for (std::size_t s = 0; s < planned.values.size(); ++s)
            named << QString::fromStdString(options.plan.names[s] + "=" + planned.values[s]);
        RunRecord made;
        const int runCode =
            acquireRun(run, endings, stopRun, made,
                       QStringLiteral("run %1/%2 %3: ").arg(i + 1).arg(total).arg(named.join(' ')));
        // A run whose file was written is a row, also one that a signal cut short.
        if (runCode != Failed && !made.samples.empty())
            table.rows.push_back({planned.values, planned.fileName, made});
        // Written before the run's result is judged, so a failed run still leaves the table of the
        // rows before it.
        if (!writeTables(folder, table))
            return Failed;
        if (runCode == Failed) {
            say(QStringLiteral("run %1 of %2 failed; the table holds the %3 runs before it")
                    .arg(i + 1)
                    .arg(total)
                    .arg(table.rows.size()));
            return Failed;
        }
        if (runCode == SamplesMissing)
            samplesMissing = true;
        // Such a code does not end the loop by itself; the last one is kept and outranks missing
        // samples at the end.
        if (runCode > SamplesMissing)
            code = runCode;
    }
    // This also holds when the signal came during the last planned run, with no other left to
    // start.
    if (signalsCome > 0) {
        say(QStringLiteral("stopped by %1 after %2 of %3 runs; the table holds them")
                .arg(EndingSignals::name(endings.first()))
                .arg(table.rows.size())
                .arg(total));
        return EndingSignals::exitCode(endings.first());
    }
    if (code != Done)
        return code;
    return samplesMissing ? SamplesMissing : Done;
}

} // namespace cli
