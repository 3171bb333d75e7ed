/*
 * Builds a format-neutral Content from one run or several, and renders it as PDF, HTML or page
 * images. Tables are turned into finished text while the content is built, whereas plots are
 * stored as closures that draw later and share ownership of a copy of the runs. The PDF and the
 * page images go through the same layOut, which measures each block, breaks the page if needed and
 * then draws; HTML has no pages and embeds each plot as SVG. The single-run and comparison tables
 * both take their rows from figuresOf, so they list the same figures in the same order.
 */
#include "analysis/document/ReportDocument.h"

#include "analysis/document/ReportPainting.h"
#include "base/core/NumberText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <set>

namespace ReportDocument {
namespace {

// The unit that displayVolts picks decides the decimals: six for plain volts, three for any other
// unit. With a decimal point as separator, 1.25 in V reads "1.250000 V", and 12.5 in another unit
// reads "12.500" and that unit.
QString voltsText(const QLocale& locale, double volts) {
    const DisplayVolts v = displayVolts(volts);
    const bool micro = v.unit != "V";
    return locale.toString(v.value, 'f', micro ? 3 : 6) + " " + QString::fromStdString(v.unit);
}

// The width is used just when held is set; it tells the reader that the figure was limited by the
// converter's width.
QString bitsText(const QLocale& locale, double bits, bool held, int width) {
    QString t = locale.toString(bits, 'f', 2) + " bits";
    if (held)
        t += QString(" (held to the %1-bit width)").arg(width);
    return t;
}

QString codeCell(const QLocale& locale, std::int64_t code) {
    return QString("%1 (%2)").arg(locale.toString(qlonglong(code)),
                                  QString::fromStdString(hexText(code)));
}

// A figure of a channel in codes and in volts (no volts: an empty function).
struct Figure {
    const char* label;
    // Gives the text for one converter; set for each figure in figuresOf.
    std::function<QString(const ChannelReport&)> codes;
    // May be empty, so callers test it before the call; calling an empty std::function throws.
    std::function<QString(const ChannelReport&)> volts;
};

// The lambdas hold the locale by reference, so the returned list must not outlive the locale
// passed in. "Samples received" has to stay first: figureTable and comparisonContent pick it out
// by index 0 as the one figure shown for a converter without samples. A new figure added to the
// list appears in both tables by itself.
std::vector<Figure> figuresOf(const RunReport& report, const QLocale& locale) {
    // A local copy, captured by value, so that the lambda does not depend on the report after this
    // function returns.
    const int asked = report.samplesAsked;
    return {
        {"Samples received",
         [&locale, asked](const ChannelReport& c) {
             return QString("%1 of %2")
                 .arg(locale.toString(qulonglong(c.received)), locale.toString(asked));
         },
         nullptr},
        {"Mean", [&](const ChannelReport& c) { return locale.toString(c.meanCodes, 'f', 3); },
         [&](const ChannelReport& c) { return voltsText(locale, c.meanVolts); }},
        {"Standard deviation",
         [&](const ChannelReport& c) { return locale.toString(c.sigmaCodes, 'f', 3); },
         [&](const ChannelReport& c) { return voltsText(locale, c.sigmaVolts); }},
        {"Minimum", [&](const ChannelReport& c) { return codeCell(locale, c.minCode); },
         [&](const ChannelReport& c) { return voltsText(locale, c.minVolts); }},
        {"Maximum", [&](const ChannelReport& c) { return codeCell(locale, c.maxCode); },
         [&](const ChannelReport& c) { return voltsText(locale, c.maxVolts); }},
        {"Peak-to-peak",
         [&](const ChannelReport& c) { return locale.toString(qlonglong(c.ppCodes)); },
         [&](const ChannelReport& c) { return voltsText(locale, c.ppVolts); }},
        {"Gaussian peak-to-peak (6.6 \u03C3)",
         [&](const ChannelReport& c) { return locale.toString(c.gaussianPpCodes, 'f', 3); },
         [&](const ChannelReport& c) { return voltsText(locale, c.gaussianPpVolts); }},
        {"Effective resolution",
         [&](const ChannelReport& c) {
             return bitsText(locale, c.effectiveBits, c.effectiveHeld, c.scale.bits);
         },
         nullptr},
        {"Noise-free resolution",
         [&](const ChannelReport& c) {
             return bitsText(locale, c.noiseFreeBits, c.noiseFreeHeld, c.scale.bits);
         },
         nullptr},
    };
}

QString titleLineOf(const ReportRun& run) {
    QString line = QString("%1, run of %2, line %3 baud")
                       .arg(QString::fromStdString(run.record.model),
                            QString::fromStdString(run.record.dateTime))
                       .arg(run.record.baud);
    if (!run.fileName.isEmpty())
        line += ", run file " + run.fileName;
    return line;
}

// The short name of a run in a comparison's columns and legend.
QString runName(const ReportRun& run, std::size_t n) {
    // The number counts from 1 and matches the numbered lines at the top of a comparison, so run 0
    // of "/data/a.txt" becomes "1: a.txt". Without a file name the run's date and time stand in
    // for it.
    return QString("%1: %2").arg(n + 1).arg(run.fileName.isEmpty()
                                                ? QString::fromStdString(run.record.dateTime)
                                                : QFileInfo(run.fileName).fileName());
}

// The plots keep their own copy of the run, so a document outlives the run it was made from.
void addChannelPlots(Content& content, const std::shared_ptr<const ReportRun>& run,
                     std::size_t index) {
    // This reference serves just the spectrum search below. The closures capture the shared run
    // and the index instead and look the channel up again when they paint.
    const ChannelReport& c = run->report.channels[index];
    content.plots.push_back({720, 260, [run, index](QPainter& p, const QRectF& r) {
                                 const ChannelReport& ch = run->report.channels[index];
                                 ReportPainting::paintHistogram(
                                     p, r, ch,
                                     ReportPainting::titleLine(run->report, ch, "histogram"));
                             }});
    content.plots.push_back({720, 220, [run, index](QPainter& p, const QRectF& r) {
                                 const ChannelReport& ch = run->report.channels[index];
                                 ReportPainting::paintReplay(
                                     p, r, run->record, ch.channel,
                                     ReportPainting::titleLine(run->report, ch, "replay"));
                             }});
    // Spectra are matched by channel rather than by index, since their list need not run parallel
    // to the channels. A channel without a spectrum simply gets no third plot.
    for (std::size_t k = 0; k < run->report.spectra.size(); ++k) {
        if (run->report.spectra[k].channel != c.channel)
            continue;
        content.plots.push_back({720, 260, [run, index, k](QPainter& p, const QRectF& r) {
                                     ReportPainting::paintSpectrum(
                                         p, r, run->report.spectra[k],
                                         ReportPainting::titleLine(run->report,
                                                                   run->report.channels[index],
                                                                   "amplitude spectrum"));
                                 }});
    }
}

// ---- PDF ----

constexpr double kPageDpi = 96.0;

// Draws a table from the top left corner; returns its height. Marked rows get a tinted background
// and a star before their label.
double drawTable(QPainter& p, const Table& t, double x, double y, double width, bool measure) {
    // Taken from the painter's current font, so the caller must have set the body font before
    // measuring as well as before drawing; otherwise the measured height and the drawn one would
    // differ.
    const QFontMetricsF m(p.font());
    const double line = m.height() + 4;
    const int columns = int(t.header.size());
    if (columns == 0)
        return 0.0;
    // The first column as wide as its longest text; the others share the rest.
    double first = m.horizontalAdvance(t.header.value(0)) + 12;
    // The star is allowed for in all rows, marked or not, so that marking a row does not change
    // the column widths.
    for (const QStringList& r : t.rows)
        first = std::max(first, m.horizontalAdvance("* " + r.value(0)) + 12);
    // The cap keeps a long label from squeezing out the other columns. At a width of 680, a first
    // column of 150 leaves four others 132.5 each; a label needing 500 is held to 340 and elided.
    first = std::min(first, width * 0.5);
    const double other = columns > 1 ? (width - first) / double(columns - 1) : 0.0;
    double h = 0.0;
    if (!t.caption.isEmpty())
        h += line + 2;
    // The extra line is the header. This sum has to follow the steps that at takes below, because
    // layOut decides page breaks and the next block's position by it.
    h += line * double(t.rows.size() + 1);
    if (measure)
        return h;
    double at = y;
    if (!t.caption.isEmpty()) {
        QFont bold = p.font();
        bold.setBold(true);
        // The save and restore confine the bold font to the caption; the cells are drawn in the
        // font the columns were measured with.
        p.save();
        p.setFont(bold);
        p.drawText(QRectF(x, at, width, line), Qt::AlignLeft | Qt::AlignVCenter, t.caption);
        p.restore();
        at += line + 2;
    }
    // Column 0 starts at x, and column c at x + first + other * (c - 1). Four units are left free
    // on either side, so neighbouring texts do not touch.
    auto cellRect = [&](int c, double top) {
        const double left = c == 0 ? x : x + first + other * double(c - 1);
        return QRectF(left + 4, top, (c == 0 ? first : other) - 8, line);
    };
    p.fillRect(QRectF(x, at, width, line), QColor(225, 225, 225));
    for (int c = 0; c < columns; ++c)
        p.drawText(cellRect(c, at), (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                   t.header[c]);
    at += line;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        // A marked list shorter than the rows is allowed; the rows beyond its end count as
        // unmarked.
        const bool marked = r < t.marked.size() && t.marked[r];
        if (marked)
            p.fillRect(QRectF(x, at, width, line), QColor(255, 235, 190));
        for (int c = 0; c < columns; ++c) {
            // value() gives an empty text for a row shorter than the header. Cells beyond the
            // header's columns are not drawn, so the header fixes the number of columns.
            QString text = t.rows[r].value(c);
            if (c == 0 && marked)
                text = "* " + text;
            p.drawText(
                cellRect(c, at), (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, cellRect(c, at).width()));
        }
        p.setPen(QColor(210, 210, 210));
        p.drawLine(QPointF(x, at + line), QPointF(x + width, at + line));
        // The text of the next row uses this pen too, so it must go back to black after the grey
        // rule.
        p.setPen(Qt::black);
        at += line;
    }
    return h;
}

// Shared by the pages and the SVG plots, so that text gets the same font settings in each format.
QFont bodyFont() {
    QFont body("Liberation Sans");
    body.setPointSizeF(8.5);
    return body;
}

// Lays the content out on pages of the given size (device units at kPageDpi), from the painter's
// first page on; newPage ends a page and gives the painter the next one.
void layOut(const Content& content, QPainter& p, const QSizeF& page,
            const std::function<void()>& newPage) {
    const double width = page.width();
    const QFont body = bodyFont();
    double y = 0.0;
    // Starts a new page when the block would cross the bottom edge. The test on y keeps a block
    // taller than a page from producing an empty page before it when it already stands at the top.
    auto room = [&](double height) {
        if (y > 0.0 && y + height > page.height()) {
            newPage();
            // newPage may begin the painter anew, as pageImages does, and that resets its font.
            p.setFont(body);
            y = 0.0;
        }
    };
    QFont heading = body;
    heading.setPointSizeF(14);
    heading.setBold(true);
    p.setFont(heading);
    p.drawText(QRectF(0, y, width, 28), Qt::AlignLeft | Qt::AlignVCenter, content.heading);
    y += 30;
    p.setFont(body);
    for (const QString& line : content.lines) {
        p.drawText(QRectF(0, y, width, 16), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += 16;
    }
    y += 8;
    for (const Table& t : content.tables) {
        // The first call only measures. The second must come after room, which may have set y back
        // to 0 on a new page.
        room(drawTable(p, t, 0, y, width, true));
        y += drawTable(p, t, 0, y, width, false) + 12;
    }
    for (const Plot& plot : content.plots) {
        // Plots are shrunk to the page width but not enlarged. On a page 680 wide, a 720 by 260
        // plot is scaled by 0.944 and takes about 246 in height.
        const double scale = std::min(1.0, width / plot.width);
        room(plot.height * scale);
        // The plot draws in its own coordinates from (0, 0); the restore undoes the shift, the
        // scale and whatever painter state the plot changed, so the next block starts from the
        // page's coordinates.
        p.save();
        p.translate(0, y);
        p.scale(scale, scale);
        plot.paint(p, QRectF(0, 0, plot.width, plot.height));
        p.restore();
        y += plot.height * scale + 10;
    }
}

// Returns an empty text on success. Failure is looked for at three points: when painting begins,
// when it ends, and in the size of the file on disk, where an empty or absent file counts as not
// written.
QString writePdf(const Content& content, const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // Has to match the resolution used for the paint rectangle below, since layOut works in these
    // device units.
    writer.setResolution(int(kPageDpi));
    writer.setTitle(content.heading);
    writer.setCreator("MOTH");
    QPainter p;
    if (!p.begin(&writer))
        return QString("%1 could not be written.").arg(QFileInfo(path).fileName());
    const QRectF page = writer.pageLayout().paintRectPixels(int(kPageDpi));
    // Just the size is passed on: the painter's origin already lies at the corner inside the
    // margins.
    layOut(content, p, page.size(), [&] { writer.newPage(); });
    if (!p.end())
        return QString("%1 could not be written.").arg(QFileInfo(path).fileName());
    return QFileInfo(path).size() > 0
               ? QString()
               : QString("%1 could not be written.").arg(QFileInfo(path).fileName());
}

// ---- HTML ----

QString svgOf(const Plot& plot) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setResolution(int(kPageDpi));
    svg.setSize(QSize(int(plot.width), int(plot.height)));
    // With the view box equal to the size, one plot unit is one SVG unit, so the plot paints here
    // as it does on a page.
    svg.setViewBox(QRectF(0, 0, plot.width, plot.height));
    QPainter p(&svg);
    p.setFont(bodyFont());
    plot.paint(p, QRectF(0, 0, plot.width, plot.height));
    // The generator writes its output when painting ends, so the buffer must not be read before
    // this.
    p.end();
    QString text = QString::fromUtf8(buffer.data());
    // The element alone: the XML declaration has no place inside an HTML page.
    const qsizetype start = text.indexOf("<svg");
    // Without an svg element the result is empty, and the page gets an empty div for this plot.
    return start < 0 ? QString() : text.mid(start);
}

// The whole page is put together in memory first, so the target is not truncated until the content
// is complete. Headings, lines, captions and cells are escaped; the SVG goes in as it is, because
// it is markup.
QString writeHtml(const Content& content, const QString& path) {
    QString html;
    QTextStream out(&html);
    out << "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
        << "<meta charset=\"utf-8\"/>\n<title>" << content.heading.toHtmlEscaped()
        << "</title>\n<style>body{font-family:sans-serif;font-size:10pt}"
           "table{border-collapse:collapse;margin:6px 0 14px}"
           "td,th{border:1px solid #ccc;padding:2px 8px}td{text-align:right}"
           "td.label{text-align:left}tr.differs{background:#ffebbe}</style>\n</head>\n<body>\n";
    out << "<h1>" << content.heading.toHtmlEscaped() << "</h1>\n";
    for (const QString& line : content.lines)
        out << "<p>" << line.toHtmlEscaped() << "</p>\n";
    for (const Table& t : content.tables) {
        out << "<table>\n";
        if (!t.caption.isEmpty())
            out << "<caption>" << t.caption.toHtmlEscaped() << "</caption>\n";
        out << "<tr>";
        for (const QString& h : t.header)
            out << "<th>" << h.toHtmlEscaped() << "</th>";
        out << "</tr>\n";
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            const bool marked = r < t.marked.size() && t.marked[r];
            out << (marked ? "<tr class=\"differs\">" : "<tr>");
            // Writes as many cells as the row holds, whereas drawTable goes by the header's
            // columns. The two formats agree as long as rows and header are equally long.
            for (qsizetype c = 0; c < t.rows[r].size(); ++c)
                out << (c == 0 ? "<td class=\"label\">" : "<td>")
                    << ((c == 0 && marked ? "* " : "") + t.rows[r][c]).toHtmlEscaped() << "</td>";
            out << "</tr>\n";
        }
        out << "</table>\n";
    }
    for (const Plot& plot : content.plots)
        out << "<div>" << svgOf(plot) << "</div>\n";
    out << "</body>\n</html>\n";
    out.flush();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString("%1 could not be written: %2")
            .arg(QFileInfo(path).fileName(), file.errorString());
    const QByteArray bytes = html.toUtf8();
    // QFile buffers its writes, so a full disk may show up only in the flush; a short write is a
    // failure as well.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return QString("%1 could not be written: %2")
            .arg(QFileInfo(path).fileName(), file.errorString());
    return {};
}

// Takes the part after the last dot in lower case: "Run.PDF" gives "pdf", "a.b.html" gives "html",
// and a name without a dot gives an empty text.
QString suffixOf(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

} // namespace

Table figureTable(const RunReport& report, const QLocale& locale) {
    Table t;
    t.caption = "Figures";
    t.header << "Figure";
    for (const ChannelReport& c : report.channels) {
        const QString title = QString::fromStdString(c.title);
        // Two columns per converter, so each row below must add exactly two cells per channel.
        // With two converters a row has 1 + 2 * 2 = 5 cells.
        t.header << title + " (codes)" << title + " (volts)";
    }
    const std::vector<Figure> figures = figuresOf(report, locale);
    for (std::size_t row = 0; row < figures.size(); ++row) {
        const Figure& f = figures[row];
        QStringList cells{QString::fromUtf8(f.label)};
        for (const ChannelReport& c : report.channels) {
            // Only the samples received are shown for a converter without samples.
            const bool any = !c.empty() || row == 0;
            // Both cells are added even when blank, to keep later converters under their own
            // headers. For a converter without samples, row 0 gives the count and an empty volts
            // cell, and the other rows give two empty cells.
            cells << (any && f.codes ? f.codes(c) : QString())
                  << (any && !c.empty() && f.volts ? f.volts(c) : QString());
        }
        t.rows.push_back(cells);
    }
    t.marked.assign(t.rows.size(), false);
    return t;
}

Content reportContent(const ReportRun& run, const QLocale& locale) {
    Content content;
    content.heading = "MOTH - Run Report";
    content.lines << titleLineOf(run);
    if (!run.record.interruptedBy.empty())
        content.lines << QString("Ended by %1 before its end")
                             .arg(QString::fromStdString(run.record.interruptedBy));
    Table settings;
    settings.caption = "Settings";
    settings.header << "Setting"
                    << "Value";
    for (const RunSettingRow& row : runSettingRows(run.record))
        settings.rows.push_back(
            {QString::fromStdString(row.label), QString::fromStdString(row.value)});
    settings.marked.assign(settings.rows.size(), false);
    content.tables.push_back(settings);
    content.tables.push_back(figureTable(run.report, locale));
    // One copy of the run, shared by all plot closures; it is freed with the last of them, so the
    // caller's run may go before the content does.
    const auto keep = std::make_shared<const ReportRun>(run);
    for (std::size_t i = 0; i < run.report.channels.size(); ++i)
        addChannelPlots(content, keep, i);
    return content;
}

QString comparisonFault(const std::vector<ReportRun>& runs) {
    // This comes first because front() below needs at least one run.
    if (runs.size() < 2 || runs.size() > 8)
        return QString("Two to eight runs can be compared side by side, not %1.").arg(runs.size());
    const ReportRun& first = runs.front();
    // Comparing each run with the first is enough, as equality with it makes all of them equal.
    // The first mismatch found is reported, and within a run the family is tested before the
    // model.
    for (std::size_t n = 1; n < runs.size(); ++n) {
        const ReportRun& r = runs[n];
        if (r.record.family != first.record.family)
            return QString("%1 is a %2 run and %3 a %4 run: only runs of one family can be "
                           "compared.")
                .arg(runName(first, 0),
                     first.record.family == RunFamily::Sar ? "SAR" : "sigma-delta", runName(r, n),
                     r.record.family == RunFamily::Sar ? "SAR" : "sigma-delta");
        if (r.record.model != first.record.model)
            return QString("%1 is a run of the %2 and %3 of the %4: only runs of one model can "
                           "be compared.")
                .arg(runName(first, 0), QString::fromStdString(first.record.model), runName(r, n),
                     QString::fromStdString(r.record.model));
    }
    return {};
}

// Does not call comparisonFault itself; whether the runs belong together is for the caller to
// check beforehand.
Content comparisonContent(const std::vector<ReportRun>& runs, const QLocale& locale) {
    Content content;
    content.heading = "MOTH - Run Comparison";
    for (std::size_t n = 0; n < runs.size(); ++n)
        content.lines << QString("%1 - %2").arg(n + 1).arg(titleLineOf(runs[n]));

    // Settings: one column per run; a row whose texts are not all equal is marked.
    Table settings;
    settings.caption = "Settings (* differs between the runs)";
    settings.header << "Setting";
    std::vector<std::vector<RunSettingRow>> perRun;
    for (std::size_t n = 0; n < runs.size(); ++n) {
        settings.header << runName(runs[n], n);
        perRun.push_back(runSettingRows(runs[n].record));
    }
    // Labels in the order of the first run, then any another run adds (a converter switched on).
    std::vector<std::string> labels;
    // A label is added where it is first met. If run 1 has A, C and run 2 has A, B, C, the rows
    // come out as A, C, B.
    for (const auto& rows : perRun)
        for (const RunSettingRow& row : rows)
            if (std::find(labels.begin(), labels.end(), row.label) == labels.end())
                labels.push_back(row.label);
    for (const std::string& label : labels) {
        QStringList cells{QString::fromStdString(label)};
        std::set<std::string> values;
        for (const auto& rows : perRun) {
            const auto it = std::find_if(rows.begin(), rows.end(),
                                         [&](const RunSettingRow& r) { return r.label == label; });
            // A run without this setting yields an empty text, which also goes into the set. A
            // setting that just one of two runs has, with a text, is therefore marked as
            // differing.
            const std::string value = it == rows.end() ? std::string() : it->value;
            values.insert(value);
            cells << QString::fromStdString(value);
        }
        settings.rows.push_back(cells);
        // One flag is pushed with each row, which keeps marked and rows parallel. Texts "10",
        // "10", "20" leave two values in the set, so the row is marked; three equal texts leave
        // one.
        settings.marked.push_back(values.size() > 1);
    }
    content.tables.push_back(settings);

    // Figures: per converter one row per figure, one column per run ("codes; volts").
    std::vector<RunChannel> channels;
    // Collects each converter that occurs in any run, in order of first appearance, so one that is
    // missing from the first run still gets its rows and its plot.
    for (const ReportRun& run : runs)
        for (const ChannelReport& c : run.report.channels)
            if (std::find(channels.begin(), channels.end(), c.channel) == channels.end())
                channels.push_back(c.channel);
    Table figures;
    figures.caption = "Figures";
    figures.header << "Figure";
    for (std::size_t n = 0; n < runs.size(); ++n)
        figures.header << runName(runs[n], n);
    // The pointer leads into the run passed in, so it holds only while that run lives and its
    // channel list is unchanged. Null means the run has no such converter.
    auto channelOf = [](const ReportRun& run, RunChannel ch) -> const ChannelReport* {
        for (const ChannelReport& c : run.report.channels)
            if (c.channel == ch)
                return &c;
        return nullptr;
    };
    for (const RunChannel ch : channels) {
        std::vector<Figure> rows;
        QString title;
        // A run may lack the converter, so all are searched for its title; the last one that has
        // it decides.
        for (const ReportRun& run : runs)
            if (const ChannelReport* c = channelOf(run, ch))
                title = QString::fromStdString(c->title);
        // Indexing by f across runs works because figuresOf gives the same number of figures, in
        // the same order, for any report.
        for (std::size_t f = 0; f < figuresOf(runs.front().report, locale).size(); ++f) {
            QStringList cells;
            for (const ReportRun& run : runs) {
                const std::vector<Figure> fig = figuresOf(run.report, locale);
                if (cells.isEmpty())
                    cells << title + ": " + QString::fromUtf8(fig[f].label);
                const ChannelReport* c = channelOf(run, ch);
                // The cell is left blank rather than skipped, so that later runs stay in their own
                // columns. As in figureTable, figure 0 is still shown for a converter without
                // samples.
                if (!c || (c->empty() && f > 0)) {
                    cells << QString();
                    continue;
                }
                QString cell = fig[f].codes(*c);
                if (fig[f].volts)
                    cell += "; " + fig[f].volts(*c);
                cells << cell;
            }
            figures.rows.push_back(cells);
        }
    }
    figures.marked.assign(figures.rows.size(), false);
    content.tables.push_back(figures);

    // The histograms of each converter overlaid.
    auto keep = std::make_shared<std::vector<ReportRun>>(runs);
    for (const RunChannel ch : channels) {
        // channelOf is captured by copy, since it is a local that is gone by the time the plot is
        // drawn.
        content.plots.push_back({720, 300, [keep, ch, channelOf](QPainter& p, const QRectF& r) {
                                     std::vector<ReportPainting::OverlaidHistogram> overlaid;
                                     QString title;
                                     for (std::size_t n = 0; n < keep->size(); ++n)
                                         if (const ChannelReport* c = channelOf((*keep)[n], ch)) {
                                             // The pointer leads into keep, which the closure
                                             // holds while it paints. A run without the converter
                                             // is left out but the others keep their numbers:
                                             // without run 2, the names start with 1 and 3.
                                             overlaid.push_back({c, runName((*keep)[n], n)});
                                             title = QString::fromStdString(c->title);
                                         }
                                     const ReportRun& first = keep->front();
                                     ReportPainting::paintOverlaidHistograms(
                                         p, r, overlaid,
                                         QString("%1, %2 runs, %3 histograms")
                                             .arg(QString::fromStdString(first.record.model))
                                             .arg(keep->size())
                                             .arg(title));
                                 }});
    }
    return content;
}

std::vector<QImage> pageImages(const Content& content) {
    // A4 at kPageDpi with the PDF's 15 mm margins.
    const QSize paper(qRound(210 / 25.4 * kPageDpi), qRound(297 / 25.4 * kPageDpi));
    const int margin = qRound(15 / 25.4 * kPageDpi);
    std::vector<QImage> pages;
    QPainter p;
    auto start = [&] {
        // The painter must let go of the last page before the vector grows, since growing may move
        // the image it paints on.
        if (p.isActive())
            p.end();
        pages.emplace_back(paper, QImage::Format_RGB32);
        pages.back().fill(Qt::white);
        p.begin(&pages.back());
        // begin resets the painter's transformation, so the margin has to be applied afresh on
        // each page.
        p.translate(margin, margin);
    };
    start();
    layOut(content, p, QSizeF(paper.width() - 2 * margin, paper.height() - 2 * margin), start);
    // Painting on the last page has to end before the images are handed out.
    p.end();
    return pages;
}

bool isDocumentName(const QString& path) {
    const QString s = suffixOf(path);
    // Keep this list in step with the suffixes that write accepts.
    return s == "pdf" || s == "html" || s == "htm";
}

QString write(const Content& content, const QString& path) {
    const QString s = suffixOf(path);
    if (s == "pdf")
        return writePdf(content, path);
    if (s == "html" || s == "htm")
        return writeHtml(content, path);
    // Any other suffix, or none, is answered with a message, and no file is created or changed.
    return QString("%1: a report is written as .pdf or .html.").arg(QFileInfo(path).fileName());
}

} // namespace ReportDocument
