/*
 * Pools the samples of one or more run files into a single histogram of converter codes and prints
 * the linearity figures worked out from it. runLinearity reads the files in turn, adds each one's
 * hits to the shared counts, and only then asks for the DNL and INL. The result leaves as one JSON
 * object or as a few text lines. Errors go to standard error and end the command with Failed
 * before any result is printed.
 */
#include "cli/LinearityCommand.h"

#include "cli/Commands.h"
#include "cli/Output.h"

#include "analysis/core/RunFile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>

namespace cli {

namespace {

// Three decimals with an explicit sign, so 0.5 gives "+0.500" and -1 gives "-1.000". std::to_chars
// ignores the locale, so the decimal separator stays '.'.
QString lsb(double value) {
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    QString text = QString::fromLatin1(buffer, int(r.ptr - buffer));
    return value >= 0 ? QLatin1Char('+') + text : text;
}

// A code without a figure becomes null instead of being dropped, so that a position in the array
// still equals the code.
QJsonArray perCode(const std::vector<std::optional<double>>& values) {
    QJsonArray array;
    for (const auto& v : values)
        array.append(v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null));
    return array;
}

// The code at which a figure reaches its extreme, for the text output.
int codeOf(const std::vector<std::optional<double>>& values, double extreme) {
    // The comparison is exact: `extreme` has to be the unrounded value of an element. On a tie the
    // lowest code wins, and -1 means that no element matched.
    for (size_t k = 0; k < values.size(); ++k)
        if (values[k] && *values[k] == extreme)
            return int(k);
    return -1;
}

QString extremesLine(const char* name, const std::vector<std::optional<double>>& values, double low,
                     double high) {
    return QStringLiteral("%1: min %2 LSB at code %3, max %4 LSB at code %5\n")
        .arg(QLatin1String(name), lsb(low))
        .arg(codeOf(values, low))
        .arg(lsb(high))
        .arg(codeOf(values, high));
}

} // namespace

QJsonObject linearityJson(const Linearity& l, LinearityInput input) {
    QJsonArray missing;
    for (int code : l.missingCodes)
        missing.append(code);
    return {
        {QStringLiteral("input"),
         input == LinearityInput::Ramp ? QStringLiteral("ramp") : QStringLiteral("sine")},
        {QStringLiteral("samples"), qint64(l.samples)},
        {QStringLiteral("first_code"), l.firstCode},
        {QStringLiteral("last_code"), l.lastCode},
        {QStringLiteral("missing_codes"), missing},
        {QStringLiteral("dnl_min"), l.dnlMin},
        {QStringLiteral("dnl_max"), l.dnlMax},
        {QStringLiteral("inl_min"), l.inlMin},
        {QStringLiteral("inl_max"), l.inlMax},
        {QStringLiteral("inl_best_fit_min"), l.inlBestFitMin},
        {QStringLiteral("inl_best_fit_max"), l.inlBestFitMax},
        {QStringLiteral("dnl"), perCode(l.dnl)},
        {QStringLiteral("inl"), perCode(l.inl)},
        {QStringLiteral("inl_best_fit"), perCode(l.inlBestFit)},
    };
}

int runLinearity(const LinearityOptions& options) {
    // One set of counts for all files: it must stay outside the loop, or the runs would no longer
    // be pooled.
    std::vector<std::int64_t> hits(kLinearityCodes, 0);
    for (const QString& file : options.files) {
        const RunFileRead read = openRunFile(pathOf(file));
        // An empty text means success for both steps; the record is dereferenced only after a good
        // read.
        std::string problem = read.ok() ? addRunHits(*read.record, hits) : read.error.text();
        if (!problem.empty()) {
            printErr(QStringLiteral("moth-cli analyse: %1: %2\n")
                         .arg(file, QString::fromStdString(problem)));
            // Unlike runAnalyse, which goes on to the next file, one bad file ends the command, as
            // the figures describe all runs together.
            return Failed;
        }
    }
    const LinearityResult r = codeDensityLinearity(hits, options.input);
    if (!r.linearity) {
        printErr(QStringLiteral("moth-cli analyse: %1\n").arg(QString::fromStdString(r.error)));
        return Failed;
    }
    const Linearity& l = *r.linearity;
    if (options.json) {
        printOut(QString::fromUtf8(
            QJsonDocument(linearityJson(l, options.input)).toJson(QJsonDocument::Indented)));
        return Done;
    }
    QStringList missing;
    for (int code : l.missingCodes)
        missing.append(QString::number(code));
    // The end codes are the neighbours of the evaluated range: codes 1 to 4094 would name 0 and
    // 4095 as left out.
    printOut(QStringLiteral("%1 samples of %2 runs, codes %3 to %4 (the end codes %5 and %6 "
                            "left out)\n")
                 .arg(l.samples)
                 .arg(options.files.size())
                 .arg(l.firstCode)
                 .arg(l.lastCode)
                 .arg(l.firstCode - 1)
                 .arg(l.lastCode + 1) +
             extremesLine("DNL", l.dnl, l.dnlMin, l.dnlMax) +
             extremesLine("INL end-point", l.inl, l.inlMin, l.inlMax) +
             extremesLine("INL best-fit", l.inlBestFit, l.inlBestFitMin, l.inlBestFitMax) +
             QStringLiteral("missing codes: %1\n")
                 .arg(missing.isEmpty() ? QStringLiteral("none") : missing.join(QLatin1Char(' '))));
    return Done;
}

} // namespace cli
