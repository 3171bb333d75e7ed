// moth-cli: the program's downloads, runs and analysis for scripts and test
// rigs, without any window.

#include "cli/Commands.h"
#include "cli/LinearityCommand.h"
#include "cli/Output.h"
#include "cli/Sweep.h"
#include "sigmadelta/core/SdClockDivider.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include <functional>
#include <map>
#include <memory>
#include <string_view>

namespace {

using namespace cli;

// An entry of the table that run() looks the first word up in. declare must add every option that
// the run member reads, because both work on the same parser, with parse() called between them.
struct Subcommand {
    const char* summary;
    /// The lines of the short usage that are this subcommand's.
    const char* usage;
    // Sets up the parser's options and positional arguments.
    std::function<void(QCommandLineParser&)> declare;
    // Reads the parsed options; returns the exit code, or sets usageError.
    std::function<int(const QCommandLineParser&, QString& usageError)> run;
};

// Each usage text ends in a newline and brings the indentation of its own further lines, since
// shortUsage() puts its seven-character prefix before the first line of each text only.
const char* const kPortsUsage = "moth-cli ports [--json]\n";
const char* const kIdentifyUsage = "moth-cli identify -p DEV\n";
const char* const kDownloadUsage = "moth-cli download -p DEV [--firmware FILE] [-q]\n";
const char* const kAcquireUsage =
    "moth-cli acquire -p DEV -m MODEL -n N (-o FILE | --json) [-q]\n"
    "                        [--set NAME=VALUE ...] [--board-divider CD]\n";
const char* const kSweepUsage =
    "moth-cli sweep -p DEV -m MODEL -n N --vary NAME=V1,V2,... [--vary ...]\n"
    "                      [--set NAME=VALUE ...] -o FOLDER [-q] [--board-divider CD]\n";
const char* const kAnalyseUsage =
    "moth-cli analyse [--json] FILE...\n"
    "       moth-cli analyse --linearity --input ramp|sine [--json] FILE...\n"
    "       moth-cli analyse [--compare] [--report FILE.pdf|FILE.html] FILE...\n";

// The text is empty only for the first entry, so that one gets "usage: " and the later ones seven
// spaces, which lines the commands up.
QString shortUsage() {
    QString text;
    for (const char* line : {kPortsUsage, kIdentifyUsage, kDownloadUsage, kAcquireUsage,
                             kSweepUsage, kAnalyseUsage, "moth-cli SUBCOMMAND --help\n"})
        text +=
            QString::fromLatin1(text.isEmpty() ? "usage: " : "       ") + QString::fromLatin1(line);
    return text;
}

// The message, then the usage of the subcommand it concerns (all of them when there is none).
int usageError(const QString& subcommand, const char* usage, const QString& message) {
    // Both parts go into one arg() call, which fills the places in a single pass: a "%1" inside a
    // message quoting the user's input stays as typed. An empty subcommand leaves just "moth-cli:
    // " in front.
    printErr(QStringLiteral("moth-cli%1: %2\n")
                 .arg(subcommand.isEmpty() ? QString() : QLatin1Char(' ') + subcommand, message));
    if (usage)
        printErr(QStringLiteral("usage: %1(moth-cli %2 --help lists the options)\n")
                     .arg(QString::fromLatin1(usage), subcommand));
    else
        printErr(shortUsage());
    return Usage;
}

// Both spellings belong to one option, so "-p A --port B" gives two values under "port", and
// readPort() can refuse them by counting.
QCommandLineOption portOption() {
    return {{QStringLiteral("p"), QStringLiteral("port")},
            QStringLiteral("The serial device: its path, or COM1 to COM3 as the window maps them."),
            QStringLiteral("DEV")};
}

QCommandLineOption quietOption(const char* description) {
    return {{QStringLiteral("q"), QStringLiteral("quiet")}, QString::fromLatin1(description)};
}

// These options are declared and queried through the same object. acquire declares a "json" option
// of its own with another description, and isSet(kJson) still finds it because the parser looks
// options up by name.
const QCommandLineOption kJson(QStringLiteral("json"), QStringLiteral("Write JSON."));
const QCommandLineOption kReport(QStringLiteral("report"),
                                 QStringLiteral("Write the whole report as one document, PDF or "
                                                "HTML by the name's suffix."),
                                 QStringLiteral("FILE"));
const QCommandLineOption kCompare(QStringLiteral("compare"),
                                  QStringLiteral("Put two to eight runs of one model side by "
                                                 "side."));

// Only the suffix counts, in either case: "Run.PDF" and "run.htm" pass, while an empty name does
// not.
bool isReportName(const QString& path) {
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".pdf")) || lower.endsWith(QLatin1String(".html")) ||
           lower.endsWith(QLatin1String(".htm"));
}

// A document is drawn with Qt Gui's painter, which needs a Gui application; it draws offscreen,
// so no display is asked for.
bool drawsDocument(int argc, char* argv[]) {
    if (argc < 2 || std::string_view(argv[1]) != "analyse")
        return false;
    // Scans the raw words because the kind of application must be settled before the parser runs.
    // The prefix test matches "--report FILE" and "--report=FILE" alike; a match that is no valid
    // option merely builds the Gui application, and the parser still reports the error.
    for (int i = 2; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--report"))
            return true;
    return false;
}

// The options of a run that acquire and sweep share.
void addRunOptions(QCommandLineParser& p) {
    // The output option is left to each subcommand, as acquire writes a file and sweep a folder.
    // Both must keep the long name "output", which givenOnce() asks for.
    p.addOption(portOption());
    p.addOption({{QStringLiteral("m"), QStringLiteral("model")},
                 QStringLiteral("The chip model: RKT70C2, or its code C2."),
                 QStringLiteral("MODEL")});
    p.addOption({{QStringLiteral("n"), QStringLiteral("samples")},
                 QStringLiteral("The number of samples."),
                 QStringLiteral("N")});
    p.addOption({QStringLiteral("set"),
                 QStringLiteral("Set a control of the evaluation window by its name, "
                                "case aside (ADCChan=1, SF=0x45, CDBits=3, Vref=2.5, "
                                "T0SFR=FF00 ...); repeatable."),
                 QStringLiteral("NAME=VALUE")});
    p.addOption({QStringLiteral("board-divider"),
                 QStringLiteral("Sigma-delta: the clock divider (0 to 3) the board's firmware was "
                                "left at, when not 0. A run leaves it at 0."),
                 QStringLiteral("CD")});
    p.addOption(quietOption("Show no progress."));
}

// The options of a run that take one value each (acquire and sweep): given twice is a usage
// error, not a silent choice of one of them.
bool givenOnce(const QCommandLineParser& p, QString& error) {
    // The port is counted by readPort(), and --set and --vary may repeat, so they are not listed.
    // values() gathers both spellings, so "-n 10 --samples 20" counts as two; value() alone would
    // give the last one.
    for (const char* name : {"model", "samples", "output", "board-divider"})
        if (p.values(QString::fromLatin1(name)).size() > 1) {
            error = QStringLiteral("--%1 is given more than once").arg(name);
            return false;
        }
    return true;
}

// --board-divider for the model of the settings: 0 when not given.
bool readBoardDivider(const QCommandLineParser& p, const AcquireSettings& settings, int& divider,
                      QString& error) {
    // The divider is not written when the option is absent or refused, so the caller's initial
    // value stands. A model without a clock divider is refused only if the option was given.
    if (!p.isSet(QStringLiteral("board-divider")))
        return true;
    // The length is tested before front(), which must not be called on an empty string. It also
    // refuses "03" and "+1"; a lone digit such as "2" goes to cdBitsIndexOf as the number 2, which
    // decides whether it is on offer.
    const QString cd = p.value(QStringLiteral("board-divider"));
    if (!settings.sigmaDelta) {
        error = QStringLiteral("--board-divider is for the sigma-delta models; %1 has "
                               "no clock divider")
                    .arg(QString::fromStdString(settings.model));
        return false;
    }
    // The dividers the window's CDBits list offers, no range of its own.
    if (cd.size() != 1 || cd.front() < QLatin1Char('0') || cd.front() > QLatin1Char('9') ||
        !cdBitsIndexOf(cd.front().digitValue())) {
        error = QStringLiteral("--board-divider takes a clock divider from 0 to 3, "
                               "not \"%1\"")
                    .arg(cd);
        return false;
    }
    divider = cd.front().digitValue();
    return true;
}

// The order of the command line is kept, so repeated --set and --vary texts reach the planning
// code in the order they were typed.
std::vector<std::string> stdStrings(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

// --port, given once and not empty.
bool readPort(const QCommandLineParser& p, QString& port, QString& error) {
    const QStringList values = p.values(QStringLiteral("port"));
    if (values.size() != 1 || values.front().isEmpty()) {
        // No value at all means the option is missing; the other refused cases, an empty value or
        // several, share the second message.
        error = values.isEmpty() ? QStringLiteral("--port DEV is required")
                                 : QStringLiteral("--port takes one device");
        return false;
    }
    // portDevice() sees just the single, non-empty value, and the port is left unset when the
    // check above fails.
    port = portDevice(values.front());
    return true;
}

// Each run handler makes its checks on the command line first and calls the command last, so a
// usage error is found before the command starts. To refuse, a handler sets error and returns
// Usage; it prints nothing itself, as run() adds the usage text. A new entry also needs its usage
// text in shortUsage(), whose list is separate from this table.
std::map<QString, Subcommand> subcommands() {
    std::map<QString, Subcommand> table;
    table["ports"] = {
        "List the serial devices: path, description, USB vendor:product where known.", kPortsUsage,
        [](QCommandLineParser& p) { p.addOption(kJson); },
        [](const QCommandLineParser& p, QString&) { return runPorts({.json = p.isSet(kJson)}); }};
    table["identify"] = {
        "Ask the bootloader who it is (9600 baud): print the model and its version.",
        kIdentifyUsage, [](QCommandLineParser& p) { p.addOption(portOption()); },
        [](const QCommandLineParser& p, QString& error) {
            IdentifyOptions o;
            if (!readPort(p, o.port, error))
                return int(Usage);
            return runIdentify(o);
        }};
    table["download"] = {
        "Identify the chip, then erase, write and run its evaluation firmware.", kDownloadUsage,
        [](QCommandLineParser& p) {
            p.addOption(portOption());
            p.addOption({QStringLiteral("firmware"),
                         QStringLiteral("The Intel HEX image (default: the model's image in ASM)."),
                         QStringLiteral("FILE")});
            p.addOption(quietOption("Show no identification, progress or outcome; warnings and "
                                    "failures still show."));
        },
        [](const QCommandLineParser& p, QString& error) {
            DownloadOptions o;
            if (!readPort(p, o.port, error))
                return int(Usage);
            // Counts the values instead of using isSet(), since value() would quietly take the
            // last of several files.
            if (p.values(QStringLiteral("firmware")).size() > 1) {
                error = QStringLiteral("--firmware takes one file");
                return int(Usage);
            }
            // Empty when --firmware is absent, so the choice of the model's image is left to
            // runDownload.
            o.firmware = p.value(QStringLiteral("firmware"));
            o.quiet = p.isSet(QStringLiteral("quiet"));
            return runDownload(o);
        }};
    table["acquire"] = {
        "Run an acquisition with the evaluation window's start-up settings, changed by --set.",
        kAcquireUsage,
        [](QCommandLineParser& p) {
            addRunOptions(p);
            p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                         QStringLiteral("Write the run file there ('-': standard output)."),
                         QStringLiteral("FILE")});
            p.addOption({QStringLiteral("json"),
                         QStringLiteral("Write the run's report as JSON on standard output.")});
        },
        [](const QCommandLineParser& p, QString& error) {
            AcquireOptions o;
            if (!readPort(p, o.port, error))
                return int(Usage);
            if (!givenOnce(p, error))
                return int(Usage);
            // Only presence is checked here. What the model and the sample count contain is judged
            // by acquireSettings below, whose message becomes the usage error.
            if (!p.isSet(QStringLiteral("model")) || !p.isSet(QStringLiteral("samples"))) {
                error = QStringLiteral("--model MODEL and --samples N are required");
                return int(Usage);
            }
            // A run whose samples go nowhere is not made.
            if (!p.isSet(QStringLiteral("output")) && !p.isSet(kJson)) {
                error = QStringLiteral("--output FILE (or -) or --json is required: the run "
                                       "would be lost");
                return int(Usage);
            }
            // The model, the --set texts and the sample count are checked in one call, and the
            // settings exist only if it accepts them all, so r.settings must be tested before it
            // is dereferenced.
            AcquireSettingsResult r =
                acquireSettings(p.value(QStringLiteral("model")).toStdString(),
                                stdStrings(p.values(QStringLiteral("set"))),
                                p.value(QStringLiteral("samples")).toStdString());
            if (!r.settings) {
                error = QString::fromStdString(r.error);
                return int(Usage);
            }
            o.settings = std::move(*r.settings);
            o.output = p.value(QStringLiteral("output"));
            o.json = p.isSet(kJson);
            o.quiet = p.isSet(QStringLiteral("quiet"));
            // The run file and the report would mix on one stream. --json together with a named
            // file is accepted, since the two then go to different places.
            if (o.json && o.output == QLatin1String("-")) {
                error = QStringLiteral("--json and --output - both want standard output");
                return int(Usage);
            }
            // value() is empty both for an absent option and for an empty one, so isSet() tells
            // them apart: absent is fine with --json, while an empty name is refused even then.
            if (o.output.isEmpty() && p.isSet(QStringLiteral("output"))) {
                error = QStringLiteral("--output takes a file name, or - for standard output");
                return int(Usage);
            }
            // Has to follow the settings, because whether the option is allowed depends on the
            // model they were made for.
            if (!readBoardDivider(p, o.settings, o.boardDivider, error))
                return int(Usage);
            return runAcquire(o);
        }};
    table["sweep"] = {
        "One run for every combination of the --vary values: the run files and noise-table.csv "
        "and .html in the folder.",
        kSweepUsage,
        [](QCommandLineParser& p) {
            addRunOptions(p);
            p.addOption({QStringLiteral("vary"),
                         QStringLiteral("A setting to vary, by the names --set takes, and its "
                                        "values; repeatable (the first varies slowest)."),
                         QStringLiteral("NAME=V1,V2,...")});
            p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                         QStringLiteral("The folder of the run files and the table (made when "
                                        "missing)."),
                         QStringLiteral("FOLDER")});
        },
        [](const QCommandLineParser& p, QString& error) {
            SweepOptions o;
            if (!readPort(p, o.port, error))
                return int(Usage);
            if (!givenOnce(p, error))
                return int(Usage);
            // Testing the output's value covers a missing option and an empty folder name at once;
            // the model and the samples are tested for presence, and sweepPlan judges their
            // contents.
            if (!p.isSet(QStringLiteral("model")) || !p.isSet(QStringLiteral("samples")) ||
                p.value(QStringLiteral("output")).isEmpty()) {
                error = QStringLiteral("--model MODEL, --samples N and --output FOLDER are "
                                       "required");
                return int(Usage);
            }
            SweepPlanResult r = sweepPlan(p.value(QStringLiteral("model")).toStdString(),
                                          stdStrings(p.values(QStringLiteral("set"))),
                                          stdStrings(p.values(QStringLiteral("vary"))),
                                          p.value(QStringLiteral("samples")).toStdString());
            if (!r.plan) {
                error = QString::fromStdString(r.error);
                return int(Usage);
            }
            o.plan = std::move(*r.plan);
            o.folder = p.value(QStringLiteral("output"));
            o.quiet = p.isSet(QStringLiteral("quiet"));
            // front() is valid because an accepted plan has at least one run: sweepPlan demands a
            // --vary text, and each list has at least one value. The first run can answer for the
            // rest as they are all made from the same model text.
            if (!readBoardDivider(p, o.plan.runs.front().settings, o.boardDivider, error))
                return int(Usage);
            return sweep(o);
        }};
    table["analyse"] = {
        "Print the figures of saved run files, one line each; or write a run's report as one "
        "document; or put runs side by side.",
        kAnalyseUsage,
        [](QCommandLineParser& p) {
            p.addOption(kJson);
            p.addOption(kReport);
            p.addOption(kCompare);
            p.addOption({QStringLiteral("linearity"),
                         QStringLiteral("The code-density DNL and INL of SAR runs taken together "
                                        "(needs --input).")});
            p.addOption({QStringLiteral("input"),
                         QStringLiteral("With --linearity: what the converter saw, a ramp over "
                                        "the codes or a sine (arcsine-corrected)."),
                         QStringLiteral("ramp|sine")});
            // This only names the files in the help. The parser collects positional arguments
            // whether declared or not, which is why run() refuses them itself for the other
            // subcommands.
            p.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Run files."),
                                    QStringLiteral("FILE..."));
        },
        [](const QCommandLineParser& p, QString& error) {
            AnalyseOptions o{.files = p.positionalArguments(),
                             .json = p.isSet(kJson),
                             .report = p.value(kReport),
                             .compare = p.isSet(kCompare)};
            if (o.files.isEmpty()) {
                error = QStringLiteral("analyse needs at least one run file");
                return int(Usage);
            }
            // Asks isSet() and not whether the name is empty, so "--report=" is refused here for
            // lacking a suffix instead of passing as if no report were wanted.
            if (p.isSet(kReport) && !isReportName(o.report)) {
                error = QStringLiteral("--report writes a .pdf or .html file, not \"%1\"")
                            .arg(o.report);
                return int(Usage);
            }
            if (o.json && (o.compare || p.isSet(kReport))) {
                error = QStringLiteral("--json cannot go with --compare or --report");
                return int(Usage);
            }
            // Comes before the --report check below, which relies on it: with --compare the number
            // of files is already known to be two to eight.
            if (o.compare && (o.files.size() < 2 || o.files.size() > 8)) {
                error = QStringLiteral("--compare takes two to eight run files, not %1")
                            .arg(o.files.size());
                return int(Usage);
            }
            // Without --compare a document covers exactly one run, so "--report out.pdf a b" is
            // refused rather than writing a report of one of the two.
            if (p.isSet(kReport) && !o.compare && o.files.size() != 1) {
                error = QStringLiteral("--report writes the report of one run file (or, with "
                                       "--compare, of two to eight)");
                return int(Usage);
            }
            if (p.isSet(QStringLiteral("linearity")) && (o.compare || p.isSet(kReport))) {
                error = QStringLiteral("--linearity cannot go with --compare or --report");
                return int(Usage);
            }
            const QStringList inputs = p.values(QStringLiteral("input"));
            // An --input without --linearity is refused, not ignored, so nobody takes the plain
            // figures for a linearity result. Past this block --linearity is certain to be set.
            if (!p.isSet(QStringLiteral("linearity"))) {
                if (!inputs.isEmpty()) {
                    error = QStringLiteral("--input is for --linearity");
                    return int(Usage);
                }
                return runAnalyse(o);
            }
            // Exactly one value, in lower case, is accepted. Given twice, even "ramp" and "ramp",
            // it is refused, and the message shows the values joined by a space.
            if (inputs.size() != 1 || (inputs.front() != QLatin1String("ramp") &&
                                       inputs.front() != QLatin1String("sine"))) {
                error = inputs.isEmpty()
                            ? QStringLiteral("--linearity needs --input ramp or --input sine")
                            : QStringLiteral("--input takes one of ramp or sine, not \"%1\"")
                                  .arg(inputs.join(QLatin1Char(' ')));
                return int(Usage);
            }
            // The check above leaves only "ramp" or "sine", so whatever is not ramp here is sine.
            // A new kind of input must be added in both places.
            return runLinearity({.files = o.files,
                                 .input = inputs.front() == QLatin1String("ramp")
                                              ? LinearityInput::Ramp
                                              : LinearityInput::Sine,
                                 .json = o.json});
        }};
    return table;
}

// Expects the program's name at index 0 and the subcommand at index 1. It picks the table entry,
// lets it declare its options, parses, answers --help and only then calls the handler; every
// refusal on the way goes through usageError().
int run(const QStringList& arguments) {
    QStringList args = arguments;
    if (args.size() < 2)
        return usageError({}, nullptr, QStringLiteral("a subcommand is required"));
    const QString name = args.at(1);
    // Answered before the lookup because these words stand where a subcommand would, and the table
    // has no entry for them.
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printOut(shortUsage());
        return Done;
    }
    if (name == QLatin1String("--version")) {
        printOut(QStringLiteral("moth-cli %1\n").arg(QStringLiteral(MOTH_VERSION)));
        return Done;
    }
    const auto table = subcommands();
    const auto it = table.find(name);
    if (it == table.end())
        return usageError({}, nullptr, QStringLiteral("unknown subcommand \"%1\"").arg(name));
    const char* usage = it->second.usage;

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(it->second.summary));
    // Not addHelpOption(): its --help-all is answered only by process(), so parse() would run
    // the subcommand with it (a port listed, a board talked to) instead of printing help.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print these options and exit."));
    parser.addOption(help);
    // Must come before parse(), which reports an option it has not been told of as an error.
    it->second.declare(parser);
    // parse() skips the first word as the program's name, so the subcommand has to go: "moth-cli
    // ports --json" becomes "moth-cli --json". Left in, "ports" would count as an unexpected
    // argument, and "analyse" as a run file.
    args.removeAt(1);
    if (!parser.parse(args))
        return usageError(name, usage, parser.errorText());
    // Comes before the handler's checks, so "acquire --help" works without a port or a model. An
    // unknown option beside --help is still reported as an error, since parsing failed above.
    if (parser.isSet(help)) {
        // Qt names the executable's path in the first line; name the subcommand instead.
        QString text = parser.helpText();
        const qsizetype firstLine = text.indexOf(QLatin1Char('\n'));
        const QString positional =
            name == QLatin1String("analyse") ? QStringLiteral(" FILE...") : QString();
        // Replaces the text up to the first newline but not the newline itself, so the rest of
        // Qt's help stays on its own lines.
        text.replace(0, firstLine,
                     QStringLiteral("Usage: moth-cli %1 [options]%2").arg(name, positional));
        printOut(text);
        return Done;
    }
    if (name != QLatin1String("analyse") && !parser.positionalArguments().isEmpty())
        return usageError(
            name, usage,
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));
    QString error;
    // A non-empty error outranks the code: the handler's return value is then dropped and
    // usageError() supplies the exit code. A handler that fails without setting error must
    // therefore return a code of its own.
    const int code = it->second.run(parser, error);
    if (!error.isEmpty())
        return usageError(name, usage, error);
    return code;
}

} // namespace

int main(int argc, char* argv[]) {
    // Held through the base class so that either kind of application fits, and declared out here
    // so that it lives until main returns, through the whole subcommand.
    std::unique_ptr<QCoreApplication> app;
    if (drawsDocument(argc, argv)) {
        // Must be set before the QGuiApplication is constructed, as the platform plugin is loaded
        // then. It replaces any value the user's environment had.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("moth-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MOTH_VERSION));
    const int code = run(argumentsOf(argc, argv));
    // Whatever the subcommand did, a result that did not reach standard output is a failure.
    if (const QString failure = outputFailure(); !failure.isEmpty()) {
        printErr(QStringLiteral("moth-cli: cannot write to standard output: %1\n").arg(failure));
        // Replaces the subcommand's own code, so a script that reads cut-off output does not see a
        // success.
        return Failed;
    }
    return code;
}
