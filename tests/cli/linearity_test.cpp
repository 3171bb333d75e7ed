// moth-cli analyse --linearity against runs of a SAR board with planted code
// widths: one missing code, one 1.5 LSB wide, random widths of 1 +- 0.2 LSB
// elsewhere. The runs are taken with moth-cli acquire from an unpaced
// simulator, so 20 runs of 10000 samples take seconds.
#include "support/BoardSim.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

const QString kCli = QStringLiteral(MOTH_BIN_DIR "/moth-cli");

struct Result {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Result cli(const QStringList& args) {
    QProcess p;
    p.start(kCli, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

constexpr int kMissing = 1500;
constexpr int kWide = 2000;

// Codes 1001..2999: 1 +- 0.2 LSB, seeded; kMissing 0 and kWide 1.5.
std::map<int, double> plantedWidths() {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> spread(-0.2, 0.2);
    std::map<int, double> widths;
    for (int k = 1001; k <= 2999; ++k)
        widths[k] = 1 + spread(rng);
    widths[kMissing] = 0;
    widths[kWide] = 1.5;
    return widths;
}

class PlantedBoard {
public:
    // input: the --input waveform of every SAR input.
    PlantedBoard(const QString& input, int runs) {
        const std::map<int, double> widths = plantedWidths();
        QFile file(dir_.filePath(QStringLiteral("widths.txt")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const auto& [code, width] : widths)
            file.write(QByteArray::number(code) + ' ' + QByteArray::number(width, 'g', 17) + '\n');
        file.close();
        BoardSim board({"--start", "firmware", "--model", "C2", "--no-pacing", "--noise", "0",
                        "--input", input, "--code-widths", file.fileName()});
        EXPECT_TRUE(board.ok());
        for (int run = 0; run < runs; ++run) {
            const QString path = dir_.filePath(QStringLiteral("run%1.csv").arg(run));
            const Result r = cli(
                {"acquire", "-p", board.devicePath(), "-m", "C2", "-n", "10000", "-o", path, "-q"});
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            files_ << path;
        }
    }

    QStringList files() const { return files_; }

    QJsonObject linearity(const char* input) const {
        const Result r =
            cli(QStringList{"analyse", "--linearity", "--input", input, "--json"} + files_);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }

private:
    QTemporaryDir dir_;
    QStringList files_;
};

// The planted widths as the code-density test sees them: over the measured span, relative to
// their mean there; the end-point INL their running sum.
void expectPlantedLinearity(const QJsonObject& j, double tolerance) {
    const std::map<int, double> widths = plantedWidths();
    auto width = [&](int k) { return widths.count(k) ? widths.at(k) : 1.0; };
    const int first = j["first_code"].toInt();
    const int last = j["last_code"].toInt();
    double mean = 0;
    for (int k = first; k <= last; ++k)
        mean += width(k) / (last - first + 1);
    const QJsonArray dnl = j["dnl"].toArray();
    const QJsonArray inl = j["inl"].toArray();
    ASSERT_EQ(dnl.size(), 4096);
    ASSERT_EQ(inl.size(), 4096);
    EXPECT_TRUE(dnl[first - 1].isNull());
    EXPECT_TRUE(dnl[last + 1].isNull());
    double planted = 0, worstDnl = 0, worstInl = 0;
    for (int k = first; k <= last; ++k) {
        const double d = width(k) / mean - 1;
        planted += d;
        worstDnl = std::max(worstDnl, std::abs(dnl[k].toDouble() - d));
        worstInl = std::max(worstInl, std::abs(inl[k].toDouble() - planted));
    }
    EXPECT_LT(worstDnl, tolerance);
    EXPECT_LT(worstInl, 2 * tolerance);
    EXPECT_EQ(j["missing_codes"].toArray(), QJsonArray{kMissing});
    EXPECT_NEAR(j["dnl_min"].toDouble(), -1, tolerance);
    EXPECT_NEAR(j["dnl_max"].toDouble(), 0.5, tolerance);
}

} // namespace

TEST(Linearity, RampRunsFindThePlantedWidths) {
    // A ramp over codes 1000..3000, 11 sweeps in the 120000 conversions of the 12 runs: no
    // sweep is cut short, and as 11 and 120000 have no common factor the levels sampled lie
    // evenly 1/60 LSB apart, 60 to a code.
    const PlantedBoard board(QStringLiteral("ramp:1000:3000:10909.090909090909"), 12);
    const QJsonObject j = board.linearity("ramp");
    EXPECT_EQ(j["samples"].toInt(), 120000);
    EXPECT_GE(j["first_code"].toInt(), 1000);
    EXPECT_LT(j["first_code"].toInt(), kMissing);
    EXPECT_GT(j["last_code"].toInt(), kWide);
    expectPlantedLinearity(j, 0.05);

    // The text output names the worst codes and the missing one.
    const Result text =
        cli(QStringList{"analyse", "--linearity", "--input", "ramp"} + board.files());
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains("missing codes: 1500\n")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("LSB at code 2000")) << text.out.toStdString();
}

TEST(Linearity, SineRunsWithTheArcsineCorrectionFindThePlantedWidths) {
    // Over the whole range and a little past it (the end codes take the overload); 20 runs
    // give at least 30 hits to the least-visited codes, near mid-scale: 200000 / (pi x 2080).
    // 123 periods in the 200000 conversions, no common factor: every phase once.
    const PlantedBoard board(QStringLiteral("sine:2047.5:2080:1626.0162601626016"), 20);
    const QJsonObject j = board.linearity("sine");
    EXPECT_EQ(j["first_code"].toInt(), 1);
    EXPECT_EQ(j["last_code"].toInt(), 4094);
    expectPlantedLinearity(j, 0.15);
}

TEST(Linearity, UsageAndFileErrors) {
    QTemporaryDir dir;
    const QString sd = dir.filePath(QStringLiteral("sd.csv"));
    {
        BoardSim board({"--start", "firmware-fxx", "--model", "F1", "--no-pacing"});
        ASSERT_TRUE(board.ok());
        ASSERT_EQ(cli({"acquire", "-p", board.devicePath(), "-m", "F1", "-n", "20", "-o", sd, "-q"})
                      .exitCode,
                  0);
    }
    struct Case {
        QStringList args;
        int exitCode;
        const char* message;
    };
    for (const Case& c : {
             Case{{"--linearity", sd}, 2, "--linearity needs --input"},
             Case{{"--linearity", "--input", "square", sd}, 2, "not \"square\""},
             Case{{"--input", "ramp", sd}, 2, "--input is for --linearity"},
             Case{{"--linearity", "--input", "ramp"}, 2, "at least one run file"},
             Case{{"--linearity", "--input", "ramp", sd}, 1, "not a SAR run"},
             Case{{"--linearity", "--input", "ramp", dir.filePath("none.csv")}, 1, "none.csv"},
         }) {
        const Result r = cli(QStringList{"analyse"} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}
