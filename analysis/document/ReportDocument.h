#pragma once

#include "analysis/core/RunReport.h"

#include <QImage>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;
class QRectF;

/// One run of a report or a comparison: its record, its report and the name of the file it was
/// read from (empty where it is not known; the title then names none).
struct ReportRun {
    RunRecord record;
    RunReport report;
    QString fileName;
};

/// The run report as one document (PDF or HTML with the plots as SVG), of one run or of two to
/// eight runs side by side, and the figures table the report window shows.
namespace ReportDocument {

/// A table of the document: a header line, rows of cells, and rows marked (settings that differ
/// between the runs of a comparison).
struct Table {
    QString caption;
    QStringList header;
    std::vector<QStringList> rows;
    std::vector<bool> marked;
};

/// The figures of one run as the report window shows them: a row per figure, two columns per
/// converter (codes, volts), numbers in the locale's format; codes the analysis window shows in
/// hexadecimal (the extremes) in decimal with the hexadecimal in parentheses.
Table figureTable(const RunReport& report, const QLocale& locale);

/// A plot of the document: its size on the page and how it is drawn.
struct Plot {
    double width = 720;
    double height = 260;
    std::function<void(QPainter&, const QRectF&)> paint;
};

/// What a document holds, whatever its format.
struct Content {
    QString heading;
    QStringList lines;
    std::vector<Table> tables;
    std::vector<Plot> plots;
};

/// One run: the title (model, date, line speed, run file name), its settings as the analysis
/// shows them, the figures, and per converter the histogram with its Gaussian, the replay and,
/// for sigma-delta runs, the spectrum.
Content reportContent(const ReportRun& run, const QLocale& locale);

/// Why these runs cannot be compared side by side, or an empty text: two to eight runs, all of
/// one family and one model.
QString comparisonFault(const std::vector<ReportRun>& runs);

/// Runs side by side: one column per run in the settings (differing rows marked) and figures
/// tables, and per converter the runs' histograms overlaid with a legend.
Content comparisonContent(const std::vector<ReportRun>& runs, const QLocale& locale);

/// Writes the content as PDF (a name ending in ".pdf") or HTML (".html" or ".htm"), whatever the
/// case. Returns what went wrong, or an empty text.
QString write(const Content& content, const QString& path);

/// The pages of the document as the PDF lays them out, as A4 images at 96 dpi (the README's
/// pictures of a page).
std::vector<QImage> pageImages(const Content& content);

/// Whether a file name ends in a suffix the document is written in.
bool isDocumentName(const QString& path);

} // namespace ReportDocument
