// moth-cli: the program's downloads, runs and analysis for scripts and test
// rigs, without any window.

#include "cli/Commands.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <map>

namespace {

using namespace cli;

// One entry of the table that main looks up by subcommand name. The summary becomes the parser's
// description in the help text. A run that leaves usageError empty has its return value used as
// the exit code; any text put there makes main print it and exit with Usage instead.
struct Subcommand {
    const char* summary;
    // Sets up the parser's options and positional arguments.
    std::function<void(QCommandLineParser&)> declare;
    // Reads the parsed options; returns the exit code, or sets usageError.
    std::function<int(const QCommandLineParser&, QString& usageError)> run;
};

// Printed on stdout for a top-level --help and on stderr after every usage error. It is kept by
// hand, apart from the options declared in subcommands(), so a new option has to be added in both
// places.
const char* const kShortUsage =
    "usage: moth-cli ports [--json]\n"
    "       moth-cli identify --port DEV\n"
    "       moth-cli download --port DEV [--firmware FILE] [--quiet]\n"
    "       moth-cli acquire --port DEV --model MODEL --samples N [--set NAME=VALUE ...]\n"
    "                        [--output FILE] [--json]\n"
    "       moth-cli analyse [--json] FILE...\n"
    "       moth-cli SUBCOMMAND --help\n";

void printErr(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
}

// An empty subcommand gives "moth-cli: message", a named one "moth-cli acquire: message". Both
// texts go into one arg() call, which fills the places in a single pass, so a "%1" typed by the
// user and quoted in the message stays as it is.
int usageError(const QString& subcommand, const QString& message) {
    printErr(QStringLiteral("moth-cli%1: %2\n")
                 .arg(subcommand.isEmpty() ? QString() : QLatin1Char(' ') + subcommand, message));
    printErr(QString::fromLatin1(kShortUsage));
    return Usage;
}

// Shared by identify, download and acquire. The value name is what makes the option take a value,
// and readPort looks it up by the same "port" text.
QCommandLineOption portOption() {
    return {QStringLiteral("port"),
            QStringLiteral("The serial device: its path, or COM1 to COM3 as the window maps them."),
            QStringLiteral("DEV")};
}

const QCommandLineOption kJson(QStringLiteral("json"), QStringLiteral("Write JSON."));

// --port, given once and not empty.
bool readPort(const QCommandLineParser& p, QString& port, QString& error) {
    // values() returns each occurrence, where value() would quietly keep just the last. "--port A
    // --port B" gives two entries and is refused, and so is a single empty value.
    const QStringList values = p.values(QStringLiteral("port"));
    if (values.size() != 1 || values.front().isEmpty()) {
        error = values.isEmpty() ? QStringLiteral("--port DEV is required")
                                 : QStringLiteral("--port takes one device");
        return false;
    }
    port = portDevice(values.front());
    return true;
}

// Builds the whole table, keyed by the name typed on the command line. Each declare adds the
// options that its run reads back, so the two must agree on the option names.
std::map<QString, Subcommand> subcommands() {
    std::map<QString, Subcommand> table;
    table["ports"] = {
        "List the serial devices: path, description, USB vendor:product where known.",
        [](QCommandLineParser& p) { p.addOption(kJson); },
        [](const QCommandLineParser& p, QString&) { return runPorts({.json = p.isSet(kJson)}); }};
    table["identify"] = {
        "Ask the bootloader who it is (9600 baud): print the model and its version.",
        [](QCommandLineParser& p) { p.addOption(portOption()); },
        [](const QCommandLineParser& p, QString& error) {
            IdentifyOptions o;
            // The cast keeps int as the lambda's one deduced return type. The reason is already in
            // error, which main prints.
            if (!readPort(p, o.port, error))
                return int(Usage);
            return runIdentify(o);
        }};
    table["download"] = {
        "Identify the chip, then erase, write and run its evaluation firmware.",
        [](QCommandLineParser& p) {
            p.addOption(portOption());
            p.addOption({QStringLiteral("firmware"),
                         QStringLiteral("The Intel HEX image (default: the model's image in ASM)."),
                         QStringLiteral("FILE")});
            p.addOption({QStringLiteral("quiet"), QStringLiteral("Show no progress.")});
        },
        [](const QCommandLineParser& p, QString& error) {
            DownloadOptions o;
            if (!readPort(p, o.port, error))
                return int(Usage);
            // Repeats are refused here because value() below would silently take the last file.
            if (p.values(QStringLiteral("firmware")).size() > 1) {
                error = QStringLiteral("--firmware takes one file");
                return int(Usage);
            }
            // Empty when the option is left out, which stands for the default image named in the
            // help text.
            o.firmware = p.value(QStringLiteral("firmware"));
            o.quiet = p.isSet(QStringLiteral("quiet"));
            return runDownload(o);
        }};
    table["acquire"] = {
        "Run an acquisition with the evaluation window's start-up settings, changed by --set.",
        [](QCommandLineParser& p) {
            p.addOption(portOption());
            p.addOption({QStringLiteral("model"), QStringLiteral("The chip model, e.g. RKT70C2."),
                         QStringLiteral("MODEL")});
            p.addOption({QStringLiteral("samples"), QStringLiteral("The number of samples."),
                         QStringLiteral("N")});
            p.addOption({QStringLiteral("set"),
                         QStringLiteral("Set a control of the evaluation window by its name "
                                        "(ADCChan=1, SF=45, CDBits=3, T0SFR=FF00 ...); "
                                        "repeatable."),
                         QStringLiteral("NAME=VALUE")});
            p.addOption({QStringLiteral("output"),
                         QStringLiteral("Write the run file there ('-': standard output)."),
                         QStringLiteral("FILE")});
            p.addOption(kJson);
        },
        [](const QCommandLineParser& p, QString& error) {
            AcquireOptions o;
            if (!readPort(p, o.port, error))
                return int(Usage);
            // --port is checked by readPort and --set may repeat, so these three are the remaining
            // options with a value that must not be given twice.
            for (const char* name : {"model", "samples", "output"})
                if (p.values(QString::fromLatin1(name)).size() > 1) {
                    error = QStringLiteral("--%1 is given more than once").arg(name);
                    return int(Usage);
                }
            // Only presence is tested here; an unknown model or a bad sample count is refused by
            // acquireSettings.
            if (!p.isSet(QStringLiteral("model")) || !p.isSet(QStringLiteral("samples"))) {
                error = QStringLiteral("--model MODEL and --samples N are required");
                return int(Usage);
            }
            // Kept in command-line order, because acquireSettings applies them one after another.
            std::vector<std::string> sets;
            for (const QString& s : p.values(QStringLiteral("set")))
                sets.push_back(s.toStdString());
            AcquireSettingsResult r =
                acquireSettings(p.value(QStringLiteral("model")).toStdString(), sets,
                                p.value(QStringLiteral("samples")).toStdString());
            if (!r.settings) {
                error = QString::fromStdString(r.error);
                return int(Usage);
            }
            o.settings = std::move(*r.settings);
            o.output = p.value(QStringLiteral("output"));
            o.json = p.isSet(kJson);
            // Either one alone may use standard output; together they would mix two formats in one
            // stream.
            if (o.json && o.output == QLatin1String("-")) {
                error = QStringLiteral("--json and --output - both want standard output");
                return int(Usage);
            }
            return runAcquire(o);
        }};
    table["analyse"] = {
        "Print the figures of saved run files, one line each.",
        [](QCommandLineParser& p) {
            p.addOption(kJson);
            p.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Run files."),
                                    QStringLiteral("FILE..."));
        },
        [](const QCommandLineParser& p, QString& error) {
            AnalyseOptions o{.files = p.positionalArguments(), .json = p.isSet(kJson)};
            // Declaring FILE as a positional argument only describes it in the help; the parser
            // does not insist on one, so the count is checked here.
            if (o.files.isEmpty()) {
                error = QStringLiteral("analyse needs at least one run file");
                return int(Usage);
            }
            return runAnalyse(o);
        }};
    return table;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("moth-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MOTH_VERSION));

    QStringList args = QCoreApplication::arguments();
    // The first argument is the program itself, so fewer than two means that no subcommand was
    // typed.
    if (args.size() < 2)
        return usageError({}, QStringLiteral("a subcommand is required"));
    const QString name = args.at(1);
    // Answered before any parser exists, and just in first position: "moth-cli ports --help" goes
    // on to the subcommand's own help further down.
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        std::fputs(kShortUsage, stdout);
        return Done;
    }
    if (name == QLatin1String("--version")) {
        std::printf("moth-cli %s\n", MOTH_VERSION);
        return Done;
    }
    // The table has to outlive the iterator, which is used until main returns.
    const auto table = subcommands();
    const auto it = table.find(name);
    if (it == table.end())
        return usageError({}, QStringLiteral("unknown subcommand \"%1\"").arg(name));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(it->second.summary));
    const QCommandLineOption help = parser.addHelpOption();
    it->second.declare(parser);
    // The parser skips the first entry as the program name. Left in, the subcommand would count as
    // a positional argument: analyse would take its own name for a run file, and the others would
    // refuse it as unexpected.
    args.removeAt(1);
    // parse() only reports failure, whereas process() would print its own message and end the
    // program, bypassing usageError and its exit code.
    if (!parser.parse(args))
        return usageError(name, parser.errorText());
    // Tested before run, so help works without the required options.
    if (parser.isSet(help)) {
        // Qt names the executable's path in the first line; name the subcommand instead.
        QString text = parser.helpText();
        const qsizetype firstLine = text.indexOf(QLatin1Char('\n'));
        const QString positional =
            name == QLatin1String("analyse") ? QStringLiteral(" FILE...") : QString();
        // Replaces the characters before the first line break and keeps the break, so the rest of
        // Qt's text follows unchanged.
        text.replace(0, firstLine,
                     QStringLiteral("Usage: moth-cli %1 [options]%2").arg(name, positional));
        std::fputs(text.toUtf8().constData(), stdout);
        return Done;
    }
    // Without this check a stray word, such as a value whose option name was forgotten, would be
    // ignored.
    if (name != QLatin1String("analyse") && !parser.positionalArguments().isEmpty())
        return usageError(
            name,
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));
    QString error;
    const int code = it->second.run(parser, error);
    // The text decides, not the code: a run that returned Usage without setting error would exit
    // with no message.
    if (!error.isEmpty())
        return usageError(name, error);
    return code;
}
