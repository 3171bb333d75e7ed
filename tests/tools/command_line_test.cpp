// The command lines of the installed programs: usage on --help, the version
// without a display.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What one run of a program left behind; runProgram fills it and the tests compare it with the
// status and texts they expect.
struct Outcome {
    // Stays -1 when the run gives no exit status of its own, so such a run matches neither the 0
    // nor the 2 expected below.
    int exitCode = -1;
    QString out, err;
};

// Runs bin/<program> in `folder` with an environment that has no display at
// all: a program that started the window toolkit would fail there.
Outcome runProgram(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is kept. QT_QPA_PLATFORM goes too, since a value such as
    // "offscreen" would let the toolkit start without a display.
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(var);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral(MOTH_BIN_DIR) + "/" + program, args);
    Outcome r;
    // False both when the program did not start and when it still runs after 30 s; the destructor
    // of QProcess then kills it.
    if (!p.waitForFinished(30000))
        return r;
    // After a crash exitCode() means nothing, so a crash counts as -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

struct HelpCase {
    // Becomes part of the gtest name, so it must be unique in the list and hold only letters,
    // digits and '_'.
    const char* name;
    const char* program;
    QStringList args;
};

// gtest finds this by argument-dependent lookup; without it a failure would show the case as raw
// bytes.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpOption : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpOption, PrintsTheUsageAndTakesNothingForAFolderName) {
    const HelpCase& c = GetParam();
    QTemporaryDir cwd;
    ASSERT_TRUE(cwd.isValid());
    const Outcome r = runProgram(c.program, c.args, cwd.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QString("usage: ") + c.program)) << r.out.toStdString();
    // Nothing was written: no folder named after an option, no snapshot.
    EXPECT_TRUE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// "--link --help" puts --help where a value is due, and usage is still expected.
INSTANTIATE_TEST_SUITE_P(
    Programs, HelpOption,
    ::testing::Values(HelpCase{"Board", "moth-board", {"--help"}},
                      HelpCase{"BoardAfterOptions", "moth-board", {"--model", "F1", "--help"}},
                      HelpCase{"BoardWhereAValueWasDue", "moth-board", {"--link", "--help"}},
                      HelpCase{"Snapshot", "moth-snapshot", {"--help"}},
                      HelpCase{"SnapshotAfterAFolder", "moth-snapshot", {"shots", "--help"}},
                      HelpCase{"Program", "moth", {"--help"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, SnapshotWithoutAFolderFailsWithItsUsage) {
    QTemporaryDir cwd;
    ASSERT_TRUE(cwd.isValid());
    // Both runs share one folder, so the single check after the loop covers them both.
    for (const QStringList& args : {QStringList{}, QStringList{"--analysis"}}) {
        const Outcome r = runProgram("moth-snapshot", args, cwd.path());
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("usage: moth-snapshot")) << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(CommandLine, VersionPrintsTheProjectVersionWithoutADisplay) {
    QTemporaryDir cwd;
    ASSERT_TRUE(cwd.isValid());
    const Outcome r = runProgram("moth", {"--version"}, cwd.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Compares the whole output, so one extra line fails it.
    EXPECT_EQ(r.out, QString("moth ") + MOTH_VERSION + "\n");
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

} // namespace
