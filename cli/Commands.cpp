#include "cli/Commands.h"

#include "cli/Acquire.h"

#include "analysis/core/RunFile.h"
#include "analysis/core/RunReport.h"
#include "platform/core/ComPortPath.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <charconv>
#include <cstdio>
#include <string>

namespace cli {

namespace {

void printOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

void printErr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// The exchanges with the board run as sessions on the serial line; this build has none yet.
int notAvailable(const char* command, const QString& port) {
    printErr(QStringLiteral("moth-cli %1: not available in this build (port %2)\n")
                 .arg(QLatin1String(command), port));
    return Failed;
}

QString usbId(bool known, quint16 id) {
    return known ? QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')) : QString();
}

// A figure with six significant digits and '.', whatever the locale (printf would follow the
// C locale Qt sets from the environment).
QString figure(double value) {
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

QString volts(double value) {
    return QString::fromStdString(displayVoltsText(value, '.'));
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

// model, received/asked, then per converter its figures in codes and in volts.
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
        line += QStringLiteral(" mean %1 sigma %2 p-p %3 codes, mean %4 sigma %5 p-p %6,"
                               " effective %7 bits, noise-free %8 bits")
                    .arg(figure(c.meanCodes), figure(c.sigmaCodes))
                    .arg(c.ppCodes)
                    .arg(volts(c.meanVolts), volts(c.sigmaVolts), volts(c.ppVolts),
                         figure(c.effectiveBits), figure(c.noiseFreeBits));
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

QString portDevice(const QString& text) {
    static const QRegularExpression com(QStringLiteral("^COM([1-3])$"));
    const QRegularExpressionMatch m = com.match(text);
    if (m.hasMatch())
        return QString::fromLocal8Bit(comPortDevicePath(m.captured(1).toInt()));
    return text;
}

int runPorts(const PortsOptions& options) {
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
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
    return notAvailable("identify", options.port);
}

int runDownload(const DownloadOptions& options) {
    return notAvailable("download", options.port);
}

int runAcquire(const AcquireOptions& options) {
    return acquire(options);
}

int runAnalyse(const AnalyseOptions& options) {
    int code = Done;
    QJsonArray reports;
    for (const QString& file : options.files) {
        const RunFileRead read = openRunFile(std::filesystem::path(file.toStdString()));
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
