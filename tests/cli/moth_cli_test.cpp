// moth-cli run as the process a script starts: its exit codes, its messages and what it
// prints.
#include "analysis/core/RunFile.h"
#include "analysis/core/RunReport.h"
#include "analysis/run_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// Starts moth-cli with one command line at a time through runCli and judges it by its exit code
// and two output streams; the library check runs ldd instead. The codes form one scheme: 0 for
// success, 1 when a port or a file fails, 2 for a wrong command line. For analyse, the fixture
// builds run records in memory and writes them to files, and the program's text and JSON are held
// against RunReport::of for the same records, so the expected figures are computed, not typed in.
// No board is simulated: the port names used are meant to lead to no device.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment is the caller's unless a test passes a changed copy, so variables set for one
// run do not leak into the next. Output is read as UTF-8 because the voltage text can hold a µ.
Result runCli(const QStringList& args,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MOTH_BIN_DIR "/moth-cli"), args);
    EXPECT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << args.join(' ').toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A link to any window library would bring Qt Widgets with it. Qt Gui is there for the report
// documents, drawn offscreen.
TEST(MothCli, LoadsNoWidgetLibrary) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(MOTH_BIN_DIR "/moth-cli")});
    if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0)
        GTEST_SKIP() << "ldd is not available";
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    EXPECT_TRUE(libraries.contains(QLatin1String("libQt6Core")));
    EXPECT_TRUE(libraries.contains(QLatin1String("libQt6SerialPort")));
    EXPECT_FALSE(libraries.contains(QLatin1String("libQt6Widgets"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QLatin1String("libQt6Charts"))) << libraries.toStdString();
}

TEST(MothCli, EverySubcommandHasHelp) {
    for (const char* sub : {"ports", "identify", "download", "acquire", "analyse"}) {
        const Result r = runCli({sub, "--help"});
        EXPECT_EQ(r.exitCode, 0) << sub;
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: moth-cli %1").arg(sub)))
            << r.out.toStdString();
        // Help that was asked for is a result: it goes to stdout with exit 0, while the usage
        // shown after an error goes to stderr.
        EXPECT_TRUE(r.err.isEmpty()) << sub;
    }
    const Result acquire = runCli({"acquire", "--help"});
    for (const char* option : {"--port", "--model", "--samples", "--set", "--output", "--json"})
        EXPECT_TRUE(acquire.out.contains(QLatin1String(option))) << option;
}

// A usage error names the offending word and shows the usage of its subcommand alone (all of
// them when the subcommand is what is wrong).
TEST(MothCli, UsageErrorsExitWithTwoAndShowTheUsage) {
    struct Case {
        QStringList args;
        const char* said;
        const char* usage; // the subcommand whose usage is shown; none: every one
    };
    const QStringList acquire{"acquire", "-p", "COM1", "-o", "/tmp/moth-cli-never-written.csv"};
    const Case cases[] = {
        {{}, "a subcommand is required", nullptr},
        {{"frobnicate"}, "unknown subcommand \"frobnicate\"", nullptr},
        {{"ports", "--bogus"}, "Unknown option 'bogus'", "ports"},
        // Qt's --help-all, which a parse() never answers: it must not list the ports.
        {{"ports", "--help-all"}, "Unknown option 'help-all'", "ports"},
        {{"identify"}, "--port DEV is required", "identify"},
        {{"download", "--port", "/dev/null", "extra"}, "unexpected argument \"extra\"", "download"},
        {acquire + QStringList{"--model", "RKT70C2"}, "--samples N are required", "acquire"},
        {{"acquire", "-p", "COM1", "-m", "C2", "-n", "5"},
         "--output FILE (or -) or --json",
         "acquire"},
        {acquire + QStringList{"-m", "RKT70C2", "-n", "100", "--set", "Bogus=1"},
         "the names are: ADCChan, ADCRef, ConvTime", "acquire"},
        {acquire + QStringList{"-m", "C2", "-n", "100", "--set", "AdcChanel=1"},
         "unknown setting \"AdcChanel\" for RKT70C2; did you mean ADCChan?", "acquire"},
        {acquire + QStringList{"-m", "RKT70F1", "-n", "100", "--set", "SF=C"}, "0D to FF",
         "acquire"},
        // The window disables the notch box while SF 0D is picked.
        {acquire + QStringList{"-m", "RKT70F1", "-n", "100", "--set", "SF=0D", "--set",
                               "notchEnChkBox=1"},
         "--set notchEnChkBox=1 is refused", "acquire"},
        {acquire + QStringList{"-m", "C2", "-n", "5", "--set", "ADCRef=1", "--set", "Vref=2,5"},
         "write 2.5, not \"2,5\"", "acquire"},
        {acquire + QStringList{"-m", "Z9", "-n", "5"}, "unknown model \"Z9\"", "acquire"},
        {acquire + QStringList{"-m", "C2", "-n", "5", "--board-divider", "3"},
         "--board-divider is for the sigma-delta models", "acquire"},
        {acquire + QStringList{"-m", "F1", "-n", "5", "--board-divider", "4"},
         "from 0 to 3, not \"4\"", "acquire"},
        {{"analyse"}, "at least one run file", "analyse"},
        {{"analyse", "--report", "/tmp/r.txt", "a.csv"}, "a .pdf or .html file, not", "analyse"},
        {{"analyse", "--compare", "a.csv"}, "two to eight run files, not 1", "analyse"},
        {{"analyse", "--report", "/tmp/r.pdf", "a.csv", "b.csv"}, "of one run file", "analyse"},
        {{"analyse", "--json", "--compare", "a.csv", "b.csv"}, "--json cannot go with", "analyse"},
    };
    for (const Case& c : cases) {
        const Result r = runCli(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, 2) << what;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.said))) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << what;
        for (const char* sub : {"ports", "identify", "download", "acquire", "analyse"}) {
            const bool shown = r.err.contains(QStringLiteral("moth-cli %1 ").arg(sub));
            EXPECT_EQ(shown, !c.usage || QLatin1String(c.usage) == QLatin1String(sub))
                << what << ": usage of " << sub << " in " << r.err.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists("/tmp/moth-cli-never-written.csv"));
}

// Nothing is meant to open: the failure message names the device that was tried, and that shows
// how the port name was mapped.
TEST(MothCli, ComPortsMapAsInTheWindowAndPathsStayAsGiven) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MOTH_COM2", "/tmp/moth-cli-test-adapter");
    // Removed so that a setting in the tester's own environment cannot replace the default
    // /dev/ttyS2.
    env.remove("MOTH_COM3");
    // A decoy: if COM4 were looked up like COM2, the message would name this path instead of COM4.
    env.insert("MOTH_COM4", "/tmp/never-used");
    struct Case {
        const char* port;
        const char* device;
    };
    const Case cases[] = {
        {"COM2", "/tmp/moth-cli-test-adapter"},
        {"COM3", "/dev/ttyS2"},
        // Only COM1 to COM3 are the window's; anything else is a device's own name.
        {"COM4", "COM4"},
        // A path that no device has: a real one would be opened and sent an identify.
        {"/tmp/moth-cli-test-dir/pts7", "/tmp/moth-cli-test-dir/pts7"},
    };
    // The pattern ends in a space after the device, so a longer name that merely starts with the
    // expected one does not match.
    for (const Case& c : cases) {
        const Result r = runCli({"identify", "--port", c.port}, env);
        EXPECT_EQ(r.exitCode, 1);
        // The port's own message names the device it tried.
        EXPECT_TRUE(r.err.contains(QStringLiteral("There is no device %1 ").arg(c.device)))
            << c.port << ": " << r.err.toStdString();
    }
}

// The list comes from two separate runs and must be the same in number and order. A computer
// without ports passes too: an empty array and no text lines, with the loop not entered.
TEST(MothCli, PortsJsonIsAnArrayOfDevices) {
    const Result r = runCli({"ports", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    ASSERT_TRUE(doc.isArray());
    const Result text = runCli({"ports"});
    EXPECT_EQ(text.exitCode, 0);
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), doc.array().size());
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject port = doc.array().at(i).toObject();
        EXPECT_FALSE(port.value("path").toString().isEmpty());
        // The tab closes the path, so /dev/ttyS1 is not satisfied by a line for /dev/ttyS10.
        EXPECT_TRUE(lines[i].startsWith(port.value("path").toString() + '\t'));
    }
}

class MothCliAnalyse : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A SAR run with a spread of codes, and a sigma-delta run with both converters.
        std::vector<std::int32_t> codes;
        // 7 and 13 share no factor, so the codes pass through all 13 values from 2040 to 2052. The
        // spread keeps sigma above zero, which the report test requires.
        for (int i = 0; i < 400; ++i)
            codes.push_back(2040 + (i * 7) % 13);
        sar = run_fixtures::sarRun(codes);
        // The primary runs from 50 below 800000 hex to 50 above it, and the auxiliary from 7FF000
        // hex to 28 above it. Different centres and spreads make swapped channels show up.
        sd = run_fixtures::sdRun(
            "RKT70F1", 300, [](int i) { return 0x800000 + ((i * 37) % 101) - 50; },
            [](int i) { return 0x7FF000 + (i * 11) % 29; });
        sarPath = write("sar.csv", sar);
        sdPath = write("sd.csv", sd);
    }

    QString write(const char* name, const RunRecord& record) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(writeRunFile(path.toStdString(), record), std::nullopt);
        return path;
    }

    QTemporaryDir dir;
    RunRecord sar;
    RunRecord sd;
    QString sarPath;
    QString sdPath;
};

// The numbers of a text line, in order.
std::vector<double> numbersOf(const QString& text) {
    // The minus counts only directly before a digit, so the hyphen in "p-p" is passed over. A
    // decimal comma would split 12,5 into 12 and 5 and upset the count the caller checks.
    static const QRegularExpression number(QStringLiteral("-?\\d+(\\.\\d+)?(e[-+]?\\d+)?"));
    std::vector<double> out;
    for (const auto& m : number.globalMatch(text))
        out.push_back(m.captured().toDouble());
    return out;
}

TEST_F(MothCliAnalyse, TextAndJsonAgreeWithTheRunReport) {
    // A locale with a decimal comma must not reach the numbers.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "de_DE.UTF-8");
    const Result json = runCli({"analyse", "--json", sarPath, sdPath}, env);
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const Result text = runCli({"analyse", sarPath, sdPath}, env);
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QJsonArray reports = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(reports.size(), 2);
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);

    const RunRecord* records[] = {&sar, &sd};
    const QString paths[] = {sarPath, sdPath};
    for (int f = 0; f < 2; ++f) {
        const RunReport expected = RunReport::of(*records[f]);
        const QJsonObject o = reports.at(f).toObject();
        EXPECT_EQ(o.value("file").toString(), paths[f]);
        EXPECT_EQ(o.value("model").toString().toStdString(), expected.model);
        EXPECT_EQ(o.value("samples_received").toInteger(), qint64(expected.received));
        EXPECT_EQ(o.value("samples_asked").toInt(), expected.samplesAsked);
        const QJsonArray channels = o.value("channels").toArray();
        ASSERT_EQ(channels.size(), qsizetype(expected.channels.size()));

        // The line: "PATH: MODEL received/asked; channel: mean m sigma s p-p p codes, ..."
        const QString line = lines[f];
        ASSERT_TRUE(line.startsWith(paths[f] + ": " + o.value("model").toString() + " "))
            << line.toStdString();
        const QStringList parts = line.split("; ");
        ASSERT_EQ(parts.size(), qsizetype(1 + expected.channels.size())) << line.toStdString();
        EXPECT_TRUE(parts[0].endsWith(
            QStringLiteral(" %1/%2").arg(expected.received).arg(expected.samplesAsked)));
        for (std::size_t c = 0; c < expected.channels.size(); ++c) {
            const ChannelReport& e = expected.channels[c];
            const QJsonObject j = channels.at(qsizetype(c)).toObject();
            // JSON numbers read back exactly.
            EXPECT_EQ(j.value("mean_codes").toDouble(), e.meanCodes);
            EXPECT_EQ(j.value("sigma_codes").toDouble(), e.sigmaCodes);
            EXPECT_EQ(j.value("pp_codes").toInteger(), e.ppCodes);
            EXPECT_EQ(j.value("mean_volts").toDouble(), e.meanVolts);
            EXPECT_EQ(j.value("sigma_volts").toDouble(), e.sigmaVolts);
            EXPECT_EQ(j.value("pp_volts").toDouble(), e.ppVolts);
            EXPECT_EQ(j.value("effective_bits").toDouble(), e.effectiveBits);
            EXPECT_EQ(j.value("noise_free_bits").toDouble(), e.noiseFreeBits);
            EXPECT_GT(e.sigmaCodes, 0.0);

            // The text: every figure in fixed notation and one unit per quantity (mean in V,
            // noise in µV, whatever their size), so a script reads 8388608.000 and never
            // 8.38861e+06.
            const QString part = parts[qsizetype(1 + c)];
            static const QRegularExpression shape(QStringLiteral(
                "^ mean -?\\d+\\.\\d{3} codes, sigma \\d+\\.\\d{3} codes, p-p \\d+ codes, "
                "mean -?\\d+\\.\\d{7} V, sigma \\d+\\.\\d{3} \u00B5V, p-p \\d+\\.\\d{3} \u00B5V, "
                "effective \\d+\\.\\d{2} bits, noise-free \\d+\\.\\d{2} bits$"));
            EXPECT_TRUE(shape.match(part.section(':', 1)).hasMatch()) << part.toStdString();
            const std::vector<double> n = numbersOf(part.section(':', 1));
            ASSERT_EQ(n.size(), 8u) << part.toStdString();
            // Each figure within half of its last place.
            EXPECT_NEAR(n[0], e.meanCodes, 0.0005);
            EXPECT_NEAR(n[1], e.sigmaCodes, 0.0005);
            EXPECT_EQ(n[2], double(e.ppCodes));
            EXPECT_NEAR(n[3], e.meanVolts, 0.00000005);
            EXPECT_NEAR(n[4], e.sigmaVolts * 1e6, 0.0005);
            EXPECT_NEAR(n[5], e.ppVolts * 1e6, 0.0005);
            EXPECT_NEAR(n[6], e.effectiveBits, 0.005);
            EXPECT_NEAR(n[7], e.noiseFreeBits, 0.005);
        }
    }
    // The sigma-delta run's mean lies near 0x800000 codes: the case that general notation
    // wrote as 8.38861e+06.
    EXPECT_TRUE(lines[1].contains(QLatin1String("mean 83886"))) << lines[1].toStdString();
}

// The damaged file stands between two good ones, so the test shows both that the earlier report is
// kept and that the work goes on after the error. The exit code is still 1, although two reports
// are printed.
TEST_F(MothCliAnalyse, ADamagedFileIsNamedAndTheOthersStillAnalysed) {
    QString text = QString::fromStdString(runFileText(sar));
    // Row 3 of the samples gets a code that is not a number.
    const qsizetype row = text.indexOf(QLatin1String("\n2,"));
    ASSERT_GT(row, 0);
    // row is the place of the line break, followed by "2" and the comma, so row + 3 is the first
    // character of the next field.
    text.insert(row + 3, QLatin1String("x"));
    const QString damaged = dir.filePath("damaged.csv");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // file stays in scope to the end of the test, so it must be closed here for its text to be on
    // disk when moth-cli reads it.
    file.close();
    // Line numbers start at 1. The text up to and including the break at row holds one break for
    // each line before the damaged one: after 10 such lines the result is 11.
    const int badLine = int(text.left(row + 1).count('\n')) + 1;

    for (const bool json : {false, true}) {
        QStringList args{"analyse"};
        if (json)
            args << "--json";
        args << sarPath << damaged << sdPath;
        const Result r = runCli(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(damaged + QStringLiteral(": line %1:").arg(badLine)))
            << r.err.toStdString();
        if (json) {
            const QJsonArray reports = QJsonDocument::fromJson(r.out.toUtf8()).array();
            // The damaged file gets no entry of its own, so the sigma-delta report moves up to
            // place 1.
            ASSERT_EQ(reports.size(), 2);
            EXPECT_EQ(reports.at(0).toObject().value("file").toString(), sarPath);
            EXPECT_EQ(reports.at(1).toObject().value("file").toString(), sdPath);
        } else {
            const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines[0].startsWith(sarPath + ": RKT70C2 400/400"));
            EXPECT_TRUE(lines[1].startsWith(sdPath + ": RKT70F1 300/300"));
        }
    }
    const Result missing = runCli({"analyse", dir.filePath("none.csv")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(dir.filePath("none.csv")));
}

} // namespace

namespace {

// A full disk behind standard output: what could not be written is a failure with its reason,
// never exit 0.
TEST_F(MothCliAnalyse, AFullStandardOutputExitsOneWithTheReason) {
    const QStringList cases[] = {
        {"analyse", sarPath}, {"analyse", "--json", sarPath, sdPath},
        {"--help"},           {"acquire", "--help"},
        {"--version"},
    };
    for (const QStringList& args : cases) {
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(MOTH_BIN_DIR "/moth-cli"), args);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("cannot write to standard output: No space left")))
            << args.join(' ').toStdString() << ": " << err.toStdString();
    }
}

// A file name that is not UTF-8 (made under another encoding) names its own file, and is shown
// as it was given.
TEST_F(MothCliAnalyse, AFileNameThatIsNotUtf8IsUsedAsGiven) {
    const QByteArray name = QFile::encodeName(dir.path()) + "/run-\xff\xfe.csv";
    {
        QFile from(sarPath);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        const QByteArray text = from.readAll();
        FILE* f = std::fopen(name.constData(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(text.constData(), 1, std::size_t(text.size()), f),
                  std::size_t(text.size()));
        std::fclose(f);
    }
    // The shell hands the bytes over as they are: \377\376 in printf's octal.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MOTH_CLI", MOTH_BIN_DIR "/moth-cli");
    env.insert("RUN_DIR", dir.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(
        "/bin/sh",
        {"-c", "exec \"$MOTH_CLI\" analyse \"$(printf '%s/run-\\377\\376.csv' \"$RUN_DIR\")\""});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.startsWith(name + ": RKT70C2 400/400")) << out.toStdString();
}

} // namespace

namespace {

// Runs without a display: the document is drawn offscreen.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000)) << "pdftotext (poppler-utils) is needed";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An HTML report parsed as the XML it is written as: the texts of its cells, and per embedded
// SVG picture the texts drawn in it.
struct HtmlReport {
    QStringList cells;
    std::vector<QStringList> pictures;
    QString error;
};

HtmlReport parseHtml(const QString& path) {
    HtmlReport out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = "cannot open";
        return out;
    }
    QXmlStreamReader xml(&file);
    int svgDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("svg") && svgDepth++ == 0)
                out.pictures.emplace_back();
            else if (svgDepth > 0 && xml.name() == QLatin1String("text"))
                out.pictures.back()
                    << xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            else if (svgDepth == 0 &&
                     (xml.name() == QLatin1String("td") || xml.name() == QLatin1String("th")))
                out.cells << xml.readElementText().simplified();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("svg")) {
            --svgDepth;
        }
    }
    if (xml.hasError())
        out.error = xml.errorString();
    return out;
}

} // namespace

// The document of a SAR run and of a sigma-delta run with both converters: the model, the mean
// and sigma as the report window writes them, the settings and, for sigma-delta, the spectrum in
// dBFS; the HTML parses and holds one SVG picture per plot, each with its title line and axes.
TEST_F(MothCliAnalyse, ReportDocumentsHoldTheFiguresAndPlots) {
    struct Case {
        const char* name;
        const RunRecord* record;
        const QString* path;
        std::size_t pictures; // per converter: histogram, replay, and the spectrum
    };
    const Case cases[] = {{"SAR", &sar, &sarPath, 2},
                          {"RKT70F1, both converters", &sd, &sdPath, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunReport report = RunReport::of(*c.record);
        QStringList expected{QString::fromStdString(c.record->model),
                             QString::fromStdString(c.record->dateTime)};
        for (const ChannelReport& ch : report.channels)
            expected << QString::number(ch.meanCodes, 'f', 3)
                     << QString::number(ch.sigmaCodes, 'f', 3)
                     << QString::fromStdString(displayVoltsText(ch.sigmaVolts))
                     << QString::fromStdString(codeText(ch.minCode));

        const QString pdf = dir.filePath("report.pdf");
        const Result written = runCli({"analyse", "--report", pdf, *c.path}, withoutDisplay());
        ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
        const QString text = pdfText(pdf);
        for (const QString& e : expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << " not in\n" << text.toStdString();
        EXPECT_TRUE(text.contains("Input Channel"));
        EXPECT_TRUE(text.contains(QFileInfo(*c.path).fileName())) << "the run file's name";
        EXPECT_TRUE(text.contains(QString("line %1 baud").arg(c.record->baud)));
        EXPECT_EQ(text.contains("dBFS (0 dB = full-scale sine)"), c.pictures > 2);

        const QString html = dir.filePath("report.html");
        ASSERT_EQ(runCli({"analyse", "--report", html, *c.path}, withoutDisplay()).exitCode, 0);
        const HtmlReport parsed = parseHtml(html);
        ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
        for (const QString& e : expected.mid(2))
            EXPECT_TRUE(parsed.cells.join('|').contains(e)) << e.toStdString();
        ASSERT_EQ(parsed.pictures.size(), c.pictures);
        for (const QStringList& picture : parsed.pictures) {
            const QString all = picture.join('|');
            EXPECT_TRUE(
                all.contains(QString::fromStdString(c.record->model + ", " + c.record->dateTime)))
                << all.toStdString();
            EXPECT_TRUE(all.contains("Code (decimal, hexadecimal in parentheses)") ||
                        all.contains("Sample number") || all.contains("Frequency (Hz)"))
                << all.toStdString();
        }
    }
}

// Three SAR runs side by side, one with another input channel: a column each, that setting
// marked and no other; runs of two families or two models are refused with the reason.
TEST_F(MothCliAnalyse, CompareRunsSideBySide) {
    RunRecord other = sar;
    other.sar.channel = "ADC3";
    const QString otherPath = write("other.csv", other);
    const QString samePath = write("same.csv", sar);
    const Result r = runCli({"analyse", "--compare", sarPath, otherPath, samePath});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n');
    auto row = [&](const QString& label) {
        for (const QString& l : lines)
            if (l.startsWith(label + '\t') || l.startsWith("* " + label + '\t'))
                return l.split('\t');
        return QStringList();
    };
    EXPECT_EQ(row("Setting"),
              (QStringList{"Setting", "1: sar.csv", "2: other.csv", "3: same.csv"}));
    EXPECT_EQ(row("Input Channel"), (QStringList{"* Input Channel", "ADC0", "ADC3", "ADC0"}));
    EXPECT_EQ(row("ADC Reference").value(0), "ADC Reference");
    EXPECT_EQ(row("ADC: Mean").size(), 4);

    const QString html = dir.filePath("compare.html");
    ASSERT_EQ(runCli({"analyse", "--compare", "--report", html, sarPath, otherPath, samePath},
                     withoutDisplay())
                  .exitCode,
              0);
    const HtmlReport parsed = parseHtml(html);
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    ASSERT_EQ(parsed.pictures.size(), 1u);
    for (const char* legend : {"1: sar.csv", "2: other.csv", "3: same.csv"})
        EXPECT_TRUE(parsed.pictures[0].contains(legend)) << legend;

    RunRecord f3 = sd;
    f3.model = "RKT70F3";
    // Its auxiliary converter is narrower; the primary alone makes the point.
    f3.sd.aux.on = false;
    for (RunSample& s : f3.samples)
        s.aux = 0;
    const QString f3Path = write("f3.csv", f3);
    struct Refused {
        QStringList files;
        const char* said;
    };
    const Refused refused[] = {
        {{sarPath, sdPath}, "only runs of one family can be compared"},
        {{sdPath, f3Path}, "only runs of one model can be compared"},
    };
    for (const Refused& c : refused) {
        const Result no = runCli(QStringList{"analyse", "--compare"} + c.files);
        EXPECT_EQ(no.exitCode, 1);
        EXPECT_TRUE(no.err.contains(c.said)) << no.err.toStdString();
        EXPECT_TRUE(no.out.isEmpty());
    }
}
