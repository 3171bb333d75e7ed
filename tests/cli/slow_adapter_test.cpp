// moth-cli on a USB serial adapter, with a sysfs folder of the test's own
// (MOTH_SYSFS_ROOT): the note about a slow adapter on standard error, once
// however often the port opens, and the latency timer in `ports --json`.
#include "support/BoardSim.h"
#include "support/SysfsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs the moth-cli program as a child process and checks its exit code, standard output and
// standard error apart from each other. Each test makes its own sysfs folder, may put a timer in
// it for a device path, and hands the folder's root to the child through the environment. The
// timer has to be in place before the run, because the child has normally ended by the time its
// result comes back.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// The variable goes into a copy of the environment given to the child alone, so the test process
// and later runs keep theirs. A run over 30 seconds is recorded as a failure, but a result is
// still returned and the caller's checks go on.
Result runCli(const QStringList& args, const QString& sysfsRoot) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MOTH_SYSFS_ROOT", sysfsRoot);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MOTH_BIN_DIR "/moth-cli"), args);
    EXPECT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Starts after the number of milliseconds, so a search for it finds the note whatever the latency
// is.
const QString kNoteMark = QStringLiteral(" ms to every exchange with the board");

struct Case {
    const char* name;
    // With nullopt the test sets no timer at all for the device, which differs from a timer that
    // holds a low value.
    std::optional<QByteArray> timer;
    bool noted;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class SlowAdapterIdentify : public testing::TestWithParam<Case> {};

TEST_P(SlowAdapterIdentify, NotesASlowAdapterOnStandardErrorOnly) {
    BoardSim board;
    ASSERT_TRUE(board.ok());
    SysfsFolder sys;
    if (GetParam().timer)
        ASSERT_TRUE(sys.setTimerOf(board.devicePath(), *GetParam().timer));
    const Result r = runCli({"identify", "--port", board.devicePath()}, sys.root());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("RKT70C2 ")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(kNoteMark));
    // The quiet cases want standard error wholly empty, so any other message fails them too.
    if (!GetParam().noted) {
        EXPECT_EQ(r.err, QString());
        return;
    }
    // The last part of the device path names the folder under devices: /dev/ttyUSB0 would give
    // ttyUSB0.
    const QString name = QFileInfo(board.devicePath()).fileName();
    EXPECT_EQ(r.err, "The USB serial adapter of " + board.devicePath() + " adds up to 16" +
                         kNoteMark + ": to lower it, write 1 to " + sys.root() +
                         "/bus/usb-serial/devices/" + name +
                         "/latency_timer as root, or add the udev rule of the user guide's "
                         "section on USB serial adapters.\n");
}

INSTANTIATE_TEST_SUITE_P(MothCli, SlowAdapterIdentify,
                         testing::Values(Case{"timer_16", QByteArray("16\n"), true},
                                         Case{"timer_1", QByteArray("1\n"), false},
                                         Case{"no_timer", std::nullopt, false}),
                         [](const testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.name);
                         });

// A sigma-delta acquire opens the port for each clock-divider command and
// again for the run: the note still comes once.
TEST(MothCliSlowAdapter, OneNoteForEveryOpeningOfTheSamePort) {
    BoardSim board({"--start", "firmware-fxx", "--model", "F1"});
    ASSERT_TRUE(board.ok());
    SysfsFolder sys;
    ASSERT_TRUE(sys.setTimerOf(board.devicePath(), "16\n"));
    const Result r = runCli({"acquire", "--port", board.devicePath(), "--model", "RKT70F1",
                             "--samples", "5", "--set", "CDBits=0", "--output", "-"},
                            sys.root());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // This and the sd-run check show that both the divider command and the run reached the board,
    // without which a single note would prove little.
    EXPECT_TRUE(board.events().filter("clock-divider").size() >= 1)
        << board.events().join('|').toStdString();
    EXPECT_TRUE(board.events().contains("57600 sd-run")) << board.events().join('|').toStdString();
    EXPECT_EQ(r.err.count(kNoteMark), 1) << r.err.toStdString();
}

TEST(MothCliSlowAdapter, PortsJsonShowsTheLatencyWhereKnown) {
    SysfsFolder empty;
    const Result plain = runCli({"ports", "--json"}, empty.root());
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const QJsonArray ports = QJsonDocument::fromJson(plain.out.toUtf8()).array();
    // The list comes from the machine the test runs on, and the second half needs a first entry to
    // give a timer to.
    if (ports.isEmpty())
        GTEST_SKIP() << "this machine lists no serial device";
    for (const QJsonValue& p : ports) {
        // An unknown latency is written as a null value; the key itself must not be left out.
        ASSERT_TRUE(p.toObject().contains("latency_ms")) << plain.out.toStdString();
        EXPECT_TRUE(p.toObject().value("latency_ms").isNull()) << plain.out.toStdString();
    }

    // The first device an adapter of 16 ms, the others none.
    SysfsFolder sys;
    const QString first = ports.at(0).toObject().value("path").toString();
    ASSERT_TRUE(sys.setTimerOf(first, "16\n"));
    const Result r = runCli({"ports", "--json"}, sys.root());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray known = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(known.size(), ports.size());
    // Entries are matched by path, so their order may differ between the two runs.
    for (const QJsonValue& p : known) {
        const QJsonObject port = p.toObject();
        // The default of -1 makes a null or non-numeric latency show up as -1 in the failure, not
        // as a plausible 0.
        if (port.value("path").toString() == first)
            EXPECT_EQ(port.value("latency_ms").toInt(-1), 16) << r.out.toStdString();
        else
            EXPECT_TRUE(port.value("latency_ms").isNull()) << r.out.toStdString();
    }
}

} // namespace
