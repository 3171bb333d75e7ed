/*
 * Turns a noise table into a document made of text tables, and saves the same table as CSV and
 * HTML files. The document gets one datasheet grid per converter and figure, then the flat header
 * and cell rows cut by column position into a runs table and one table per converter. The cutting
 * relies on a fixed column order: the settings, three run columns, then one block of figures per
 * converter.
 */
#include "analysis/document/NoiseTableDocument.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>

namespace NoiseTableDocument {

namespace {

QStringList texts(const std::vector<std::string>& cells) {
    QStringList out;
    for (const std::string& c : cells)
        out << QString::fromStdString(c);
    return out;
}

ReportDocument::Table tableOf(const QString& caption,
                              const std::vector<std::vector<std::string>>& rows) {
    ReportDocument::Table t;
    t.caption = caption;
    // Without rows the header stays empty, which the page layout takes as nothing to draw; front()
    // would be invalid here.
    if (rows.empty())
        return t;
    t.header = texts(rows.front());
    for (std::size_t r = 1; r < rows.size(); ++r)
        t.rows.push_back(texts(rows[r]));
    t.marked.assign(t.rows.size(), false);
    return t;
}

QString writeText(const QString& path, const std::string& text) {
    QSaveFile file(path);
    // The steps run in order and stop at the first failure, a short write included. The file gets
    // its final name at commit, so after a failure an existing file keeps its old contents.
    if (file.open(QIODevice::WriteOnly) &&
        file.write(text.data(), qint64(text.size())) == qint64(text.size()) && file.commit())
        return {};
    return path + QStringLiteral(": ") + file.errorString();
}

} // namespace

QString title(const NoiseTable& table) {
    if (table.rows.empty())
        return QStringLiteral("Noise table");
    return QStringLiteral("Noise table: ") + QString::fromStdString(table.rows.front().run.model);
}

ReportDocument::Content content(const NoiseTable& table) {
    ReportDocument::Content c;
    c.heading = title(table);
    c.lines << QStringLiteral("Settings varied: ") +
                   texts(table.settings).join(QStringLiteral(", "));
    c.lines << QStringLiteral("Runs: %1").arg(table.rows.size());

    const std::vector<std::string> header = table.header();
    const std::vector<std::vector<std::string>> cells = table.cells();
    const std::size_t settings = table.settings.size();
    for (RunChannel channel : table.channels()) {
        const QString name = QString::fromStdString(table.channelTitle(channel));
        for (const NoiseTableFigure& figure : kNoiseTableFigures)
            c.tables.push_back(
                tableOf(name + QStringLiteral(": ") +
                            QString::fromUtf8(figure.text.data(), qsizetype(figure.text.size())),
                        table.datasheet(channel, std::string(figure.column))));
    }
    // The runs, one a row: the settings, the file, the samples and the rate; then per converter
    // the settings and its figures, so that no table is wider than the page takes.
    auto columns = [&](std::size_t from, std::size_t count) {
        // Row 0 takes the header and row r takes cells[r - 1], hence one row more than there are
        // runs.
        std::vector<std::vector<std::string>> rows(cells.size() + 1);
        for (std::size_t r = 0; r <= cells.size(); ++r) {
            const std::vector<std::string>& line = r == 0 ? header : cells[r - 1];
            rows[r].assign(line.begin(), line.begin() + std::ptrdiff_t(settings));
            rows[r].insert(rows[r].end(), line.begin() + std::ptrdiff_t(from),
                           line.begin() + std::ptrdiff_t(from + count));
        }
        return rows;
    };
    // The file first: the document's first column is as wide as its longest text.
    std::vector<std::vector<std::string>> runs = columns(settings, 3);
    // With two settings, (s1, s2, file, samples, rate) becomes (file, s1, s2, samples, rate).
    for (std::vector<std::string>& line : runs)
        std::rotate(line.begin(), line.begin() + std::ptrdiff_t(settings),
                    line.begin() + std::ptrdiff_t(settings + 1));
    c.tables.push_back(tableOf(QStringLiteral("Runs"), runs));
    // Steps through the figure blocks in the order of table.channels(). With two settings and four
    // figures the blocks start at columns 5, 9 and so on.
    std::size_t at = settings + 3;
    for (RunChannel channel : table.channels()) {
        c.tables.push_back(
            tableOf(QStringLiteral("Runs: ") + QString::fromStdString(table.channelTitle(channel)),
                    columns(at, kNoiseTableFigures.size())));
        at += kNoiseTableFigures.size();
    }
    return c;
}

std::optional<RunError> writeFiles(const QString& folder, const NoiseTable& table) {
    const QDir dir(folder);
    QString fault = writeText(dir.filePath(QString::fromLatin1(kCsvName)), table.csv());
    // The HTML is attempted once the CSV is in place; if it then fails, the new CSV stays.
    if (fault.isEmpty())
        fault = writeText(dir.filePath(QString::fromLatin1(kHtmlName)),
                          table.html(title(table).toStdString()));
    if (fault.isEmpty())
        return std::nullopt;
    return RunError{fault.toStdString()};
}

} // namespace NoiseTableDocument
