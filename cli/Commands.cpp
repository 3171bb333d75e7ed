#include "cli/Commands.h"

#include "analysis/document/ReportDocument.h"

#include "cli/Acquire.h"
#include "cli/Output.h"

#include "analysis/core/RunFile.h"
#include "analysis/core/RunReport.h"
#include "link/core/BootPackets.h"
#include "link/core/BootSessions.h"
#include "link/core/FirmwareImage.h"
#include "platform/EndingSignals.h"
#include "platform/ProgramFiles.h"
#include "platform/SerialLine.h"
#include "platform/core/AdapterLatency.h"
#include "platform/core/ComPortPath.h"
#include "platform/core/SerialPortNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace cli {

namespace {

} // namespace

void printAdapterNote(SerialControl& port) {
    if (const QString note = port.adapter().takeNote(); !note.isEmpty())
        printErr(note + QLatin1Char('\n'));
}

namespace {

QString usbId(bool known, quint16 id) {
    return known ? QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')) : QString();
}

// A figure in fixed notation with `decimals` places and '.', whatever the locale (printf would
// follow the C locale Qt sets from the environment): a script reads 8388608.125, never
// 8.38861e+06.
QString fixed(double value, int decimals) {
    char buffer[400];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? QString::fromLatin1(buffer, int(r.ptr - buffer))
                               : QStringLiteral("nan");
}

QString channelName(RunChannel channel) {
    switch (channel) {
    case RunChannel::Sar:
        return QStringLiteral("sar");
    case RunChannel::Primary:
        return QStringLiteral("primary");
    case RunChannel::Auxiliary:
        return QStringLiteral("auxiliary");
    }
    return {};
}

// model, received/asked, then per converter its figures, each quantity in one unit whatever its
// size: codes to a thousandth, the mean in volts to a tenth of a microvolt (a code of a 24-bit
// converter is some 0.3 uV), the noise in microvolts to the nanovolt (as the analysis windows
// show it), resolutions in bits to a hundredth.
QString reportLine(const QString& file, const RunReport& report) {
    QString line = QStringLiteral("%1: %2 %3/%4")
                       .arg(file, QString::fromStdString(report.model))
                       .arg(report.received)
                       .arg(report.samplesAsked);
    for (const ChannelReport& c : report.channels) {
        line += QStringLiteral("; %1:").arg(channelName(c.channel));
        if (c.empty()) {
            line += QStringLiteral(" no samples");
            continue;
        }
        line +=
            QStringLiteral(" mean %1 codes, sigma %2 codes, p-p %3 codes, mean %4 V,"
                           " sigma %5 \u00B5V, p-p %6 \u00B5V, effective %7 bits,"
                           " noise-free %8 bits")
                .arg(fixed(c.meanCodes, 3), fixed(c.sigmaCodes, 3))
                .arg(c.ppCodes)
                .arg(fixed(c.meanVolts, 7), fixed(c.sigmaVolts * 1e6, 3), fixed(c.ppVolts * 1e6, 3),
                     fixed(c.effectiveBits, 2), fixed(c.noiseFreeBits, 2));
    }
    return line + QLatin1Char('\n');
}

} // namespace

QJsonObject reportJson(const QString& file, const RunReport& report) {
    QJsonArray channels;
    for (const ChannelReport& c : report.channels) {
        QJsonObject o{
            {"channel", channelName(c.channel)},
            {"title", QString::fromStdString(c.title)},
            {"received", qint64(c.received)},
        };
        if (!c.empty()) {
            o.insert("mean_codes", c.meanCodes);
            o.insert("sigma_codes", c.sigmaCodes);
            o.insert("min_code", c.minCode);
            o.insert("max_code", c.maxCode);
            o.insert("pp_codes", qint64(c.ppCodes));
            o.insert("mean_volts", c.meanVolts);
            o.insert("sigma_volts", c.sigmaVolts);
            o.insert("pp_volts", c.ppVolts);
            o.insert("effective_bits", c.effectiveBits);
            o.insert("effective_held", c.effectiveHeld);
            o.insert("noise_free_bits", c.noiseFreeBits);
            o.insert("noise_free_held", c.noiseFreeHeld);
        }
        channels.append(o);
    }
    return QJsonObject{
        {"file", file},
        {"model", QString::fromStdString(report.model)},
        {"family", report.family == RunFamily::Sar ? "SAR" : "SigmaDelta"},
        {"date_time", QString::fromStdString(report.dateTime)},
        {"samples_asked", report.samplesAsked},
        {"samples_received", qint64(report.received)},
        {"channels", channels},
    };
}

namespace {

// The serial line (port, timer, driver) for one exchange with the board, with Ctrl+C, SIGTERM
// and SIGHUP caught while it runs: the exchange is then let go where it is and the port is
// closed all the same (closing drains what was sent and takes the port's lock away).
class BoardLine {
public:
    explicit BoardLine(const QString& device) {
        port().setDevice(device);
        port().setSettings(QString::fromLatin1(BootPackets::kLineSettings));
    }
    ~BoardLine() { port().close(); }

    /// The port's own message when it will not open; empty once open.
    QString open() {
        if (!port().open().isEmpty())
            return port().openFailureMessage();
        printAdapterNote(port());
        return {};
    }

    /// Runs the session to its end, calling `follow` after each step. False when a signal came
    /// first: the session is left where it was and the port closed.
    bool run(session::Session& session, const std::function<void()>& follow) {
        SessionDriver& driver = line_.driver();
        QEventLoop loop;
        bool done = false;
        QObject::connect(&driver, &SessionDriver::progressed, &loop, [&] {
            if (follow)
                follow();
        });
        QObject::connect(&driver, &SessionDriver::finished, &loop, [&] {
            done = true;
            loop.quit();
        });
        QObject::connect(&endings_, &EndingSignals::arrived, &loop, &QEventLoop::quit);
        // A session may end within its start (a write the port refuses): the loop's quit would
        // then come before the loop runs.
        if (endings_.first() == 0 && driver.start(session) && !done)
            loop.exec();
        if (!done) {
            driver.abandon();
            port().close();
        }
        return done;
    }

private:
    SerialControl& port() { return line_.MSComm1(); }

    EndingSignals endings_;
    SerialLine line_;
};

// The sessions' texts are UTF-8 (a file's path) or ASCII (the chip's bytes already as \xNN).
QString text(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

// How far a download has got. On a terminal one line, rewritten in place, names the step under
// way (identify, check and erase, write k of n records, run); otherwise one line per tenth of
// the write pass, for a log.
class Progress {
public:
    explicit Progress(bool shown) : shown_(shown), line_(shown) {}

    void stage(const QString& text) { line_.show(text); }

    // The write pass has handled `done` lines of `lines`, the last being the end-of-file record;
    // once it has ended the chip is told to run.
    void write(int done, int lines, bool ended) {
        if (line_.shown()) {
            line_.show(ended ? QStringLiteral("download: run")
                             : QStringLiteral("download: write %1 of %2 records")
                                   .arg(done)
                                   .arg(std::max(lines - 1, done)));
            return;
        }
        if (!shown_)
            return;
        const int last = std::max(lines - 1, 1);
        const int percent = std::clamp(done * 100 / last, 0, 100);
        // Every tenth reached, from 0 %, even when a long record passes more than one.
        for (int tenth = percent_ < 0 ? 0 : percent_ / 10 * 10 + 10; tenth <= percent; tenth += 10)
            printErr(QStringLiteral("writing %1%\n").arg(tenth));
        percent_ = percent;
    }

    void clear() { line_.clear(); }
    void finish() { line_.finish(); }

private:
    bool shown_;
    StatusLine line_;
    int percent_ = -1;
};

} // namespace

QString portDevice(const QString& text) {
    static const QRegularExpression com(QStringLiteral("^COM([1-3])$"));
    const QRegularExpressionMatch m = com.match(text);
    if (m.hasMatch())
        return QString::fromLocal8Bit(comPortDevicePath(m.captured(1).toInt()));
    return text;
}

int runPorts(const PortsOptions& options) {
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    // In the window's order: COM2 before COM10, ttyUSB2 before ttyUSB10.
    std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return serialDeviceBefore(a.systemLocation().toStdString(),
                                  b.systemLocation().toStdString());
    });
    if (options.json) {
        QJsonArray list;
        for (const QSerialPortInfo& p : ports) {
            QJsonObject o{{"path", p.systemLocation()}, {"description", p.description()}};
            o.insert("vendor_id", p.hasVendorIdentifier()
                                      ? QJsonValue(usbId(true, p.vendorIdentifier()))
                                      : QJsonValue());
            o.insert("product_id", p.hasProductIdentifier()
                                       ? QJsonValue(usbId(true, p.productIdentifier()))
                                       : QJsonValue());
            // The USB adapter's latency timer, where the system shows one.
            const std::optional<int> latency =
                adapterLatencyMs(p.systemLocation().toStdString(), sysfsRoot());
            o.insert("latency_ms", latency ? QJsonValue(*latency) : QJsonValue());
            list.append(o);
        }
        printOut(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
        return Done;
    }
    // path, description, vendor:product, separated by tabs.
    for (const QSerialPortInfo& p : ports) {
        QString line = p.systemLocation() + QLatin1Char('\t') + p.description();
        if (p.hasVendorIdentifier() || p.hasProductIdentifier())
            line += QLatin1Char('\t') + usbId(p.hasVendorIdentifier(), p.vendorIdentifier()) +
                    QLatin1Char(':') + usbId(p.hasProductIdentifier(), p.productIdentifier());
        printOut(line + QLatin1Char('\n'));
    }
    return Done;
}

int runIdentify(const IdentifyOptions& options) {
    BoardLine line(options.port);
    if (const QString failure = line.open(); !failure.isEmpty()) {
        printErr(failure + QLatin1Char('\n'));
        return Failed;
    }
    BootSessions::ResetDevice reset;
    if (!line.run(reset, {})) {
        printErr(QStringLiteral("moth-cli identify: interrupted\n"));
        return Failed;
    }
    if (!reset.result()) {
        printErr(
            text(BootSessions::resetFailureText() + "\r\n" + BootSteps::causeText(reset.result())) +
            QLatin1Char('\n'));
        return Failed;
    }
    // As the window shows it beside the logo, e.g. "RKT70C2 version 3.2", control and non-ASCII
    // bytes of the reply as \xNN.
    printOut(text(identifyChip(reset.DeviceID()).versionText) + QLatin1Char('\n'));
    return Done;
}

int runDownload(const DownloadOptions& options) {
    // The window's folders: beside the executable, the user's data folder, the installed one.
    std::vector<std::string> folders;
    for (const QString& folder : ProgramFiles::firmwareFolders())
        folders.push_back(QDir::toNativeSeparators(folder).toStdString());
    FirmwareImage::Source source{std::move(folders), {}};
    if (!options.firmware.isEmpty())
        source.file = pathOf(options.firmware).string();
    BootSessions::DownloadSession download(FirmwareImage::loaderFor(std::move(source)));

    BoardLine line(options.port);
    if (const QString failure = line.open(); !failure.isEmpty()) {
        printErr(failure + QLatin1Char('\n'));
        return Failed;
    }
    Progress progress(!options.quiet);
    bool identityShown = false;
    // The identification as soon as it came, and the step under way.
    const auto follow = [&] {
        if (!identityShown && download.identified()) {
            identityShown = true;
            progress.clear();
            if (!options.quiet)
                printErr(text(download.result().chip.versionText) + QLatin1Char('\n'));
        }
        const BootSessions::DownloadCode* write = download.writing();
        if (!download.identified())
            progress.stage(QStringLiteral("download: identify"));
        else if (!write)
            progress.stage(QStringLiteral("download: check the file and erase"));
        else
            progress.write(write->linesDone(), write->lineCount(), write->finished());
    };
    follow();
    const bool finished = line.run(download, follow);
    // A session may end in the step that identified the chip or wrote the last line.
    if (finished)
        follow();
    progress.finish();
    if (!finished) {
        // The chip is left as far as it got: once the erase has gone, its code memory is not
        // the firmware any more until a download runs to its end.
        const BootSessions::DownloadCode* write = download.writing();
        printErr(write ? QStringLiteral("moth-cli download: interrupted while writing (%1 of %2 "
                                        "lines): the chip is half-written; download again\n")
                             .arg(write->linesDone())
                             .arg(write->lineCount())
                       : QStringLiteral(
                             "moth-cli download: interrupted before the write; the code memory may "
                             "already be erased: download again\n"));
        return Failed;
    }
    const BootSessions::DownloadResult& r = download.result();
    for (const std::string& message : BootSessions::failureMessages(r))
        printErr(text(message) + QLatin1Char('\n'));
    if (!r.ok())
        return Failed;
    if (!options.quiet)
        printErr(QStringLiteral("%1 written and running\n").arg(text(r.ModelName)));
    return Done;
}

int runAcquire(const AcquireOptions& options) {
    return acquire(options);
}

namespace {

// The tables of a comparison as tab-separated text, a star before the label of each row that
// differs between the runs.
QString tablesText(const ReportDocument::Content& content) {
    QString out;
    for (const QString& line : content.lines)
        out += line + '\n';
    for (const ReportDocument::Table& t : content.tables) {
        out += '\n' + t.caption + '\n' + t.header.join('\t') + '\n';
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            QStringList cells = t.rows[r];
            if (r < t.marked.size() && t.marked[r])
                cells[0] = "* " + cells[0];
            out += cells.join('\t') + '\n';
        }
    }
    return out;
}

int runDocument(const AnalyseOptions& options) {
    std::vector<ReportRun> runs;
    for (const QString& file : options.files) {
        const RunFileRead read = openRunFile(pathOf(file));
        if (!read.ok()) {
            printErr(QStringLiteral("moth-cli analyse: %1: %2\n")
                         .arg(file, QString::fromStdString(read.error.text())));
            return Failed;
        }
        runs.push_back({*read.record, RunReport::of(*read.record), file});
    }
    // The document's numbers as the window writes them in the C locale: '.' and no grouping.
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    ReportDocument::Content content;
    if (options.compare) {
        if (const QString fault = ReportDocument::comparisonFault(runs); !fault.isEmpty()) {
            printErr(QStringLiteral("moth-cli analyse: %1\n").arg(fault));
            return Failed;
        }
        content = ReportDocument::comparisonContent(runs, locale);
    } else {
        content = ReportDocument::reportContent(runs.front(), locale);
    }
    if (options.report.isEmpty()) {
        printOut(tablesText(content));
        return Done;
    }
    if (const QString fault = ReportDocument::write(content, options.report); !fault.isEmpty()) {
        printErr(QStringLiteral("moth-cli analyse: %1\n").arg(fault));
        return Failed;
    }
    return Done;
}

} // namespace

int runAnalyse(const AnalyseOptions& options) {
    if (options.compare || !options.report.isEmpty())
        return runDocument(options);
    int code = Done;
    QJsonArray reports;
    for (const QString& file : options.files) {
        const RunFileRead read = openRunFile(pathOf(file));
        if (!read.ok()) {
            // A damaged file is named; the others are still analysed.
            printErr(QStringLiteral("moth-cli analyse: %1: %2\n")
                         .arg(file, QString::fromStdString(read.error.text())));
            code = Failed;
            continue;
        }
        const RunReport report = RunReport::of(*read.record);
        if (options.json)
            reports.append(reportJson(file, report));
        else
            printOut(reportLine(file, report));
    }
    if (options.json)
        printOut(QString::fromUtf8(QJsonDocument(reports).toJson(QJsonDocument::Indented)));
    return code;
}

} // namespace cli
