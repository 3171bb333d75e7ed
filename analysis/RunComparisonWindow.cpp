/*
 * Shows several runs side by side by drawing the content that ReportDocument builds for them: two
 * tables and a set of plots. showRuns keeps the runs and refills the window from them, and
 * saveReport builds the content again from the same runs, so screen and document have one source.
 */
#include "analysis/RunComparisonWindow.h"

#include "analysis/RunActions.h"
#include "platform/Picture.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A plot of the document drawn on the screen as it is on the page.
class DocumentPlot : public QWidget {
public:
    // The size on the page is the preferred size, and the plot may shrink below it: one of 500 by
    // 200 goes down to 300 by 160.
    DocumentPlot(ReportDocument::Plot plot, QWidget* parent)
        : QWidget(parent), plot_(std::move(plot)) {
        setMinimumSize(int(plot_.width * 0.6), int(plot_.height * 0.8));
    }
    QSize sizeHint() const override { return {int(plot_.width), int(plot_.height)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        plot_.paint(p, QRectF(rect()));
    }

private:
    ReportDocument::Plot plot_;
};

// The first column of the document's table becomes the row headers, so the grid is one column
// narrower: four header texts give three columns, and column c lands in c - 1. Rows beyond the end
// of `marked` count as unmarked.
void fill(QTableWidget& table, const ReportDocument::Table& t) {
    table.clear();
    table.setRowCount(int(t.rows.size()));
    table.setColumnCount(int(t.header.size()) - 1);
    table.setHorizontalHeaderLabels(t.header.mid(1));
    QStringList labels;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const bool marked = r < t.marked.size() && t.marked[r];
        labels << (marked ? "* " : "") + t.rows[r].value(0);
        for (int c = 1; c < t.header.size(); ++c) {
            auto* item = new QTableWidgetItem(t.rows[r].value(c));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (marked)
                item->setBackground(QColor(255, 235, 190));
            table.setItem(int(r), c - 1, item);
        }
    }
    table.setVerticalHeaderLabels(labels);
}

QTableWidget* makeTable(QWidget* parent, const char* name) {
    auto* t = new QTableWidget(parent);
    t->setObjectName(name);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return t;
}

} // namespace

RunComparisonWindow::RunComparisonWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("RunComparison");
    setWindowTitle("MOTH - Run Comparison");
    auto* layout = new QVBoxLayout(this);
    QMenu* file = RunActions::addReportFileMenu(
        *this, *layout, [this](const QString& path) { return saveReport(path); });
    // Relies on addReportFileMenu putting "Save Report..." first.
    saveReport_ = file->actions().front();
    settings_ = makeTable(this, "Settings");
    figures_ = makeTable(this, "Figures");
    layout->addWidget(settings_, 1);
    layout->addWidget(figures_, 1);
    plots_ = new QWidget(this);
    plotRows_ = new QVBoxLayout(plots_);
    plotRows_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plots_, 2);
    resize(980, 860);
}

void RunComparisonWindow::showRuns(std::vector<ReportRun> runs) {
    runs_ = std::move(runs);
    const ReportDocument::Content content = ReportDocument::comparisonContent(runs_, QLocale());
    // The order is fixed: settings first, then figures.
    fill(*settings_, content.tables.at(0));
    fill(*figures_, content.tables.at(1));
    // Deleted at once, which also takes them out of the layout, so old and new plots never share
    // it.
    for (QWidget* old : plots_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    plotCount_ = 0;
    for (const ReportDocument::Plot& plot : content.plots) {
        auto* w = new DocumentPlot(plot, plots_);
        w->setObjectName(QString("Plot%1").arg(++plotCount_));
        Picture::installMenu(*w);
        plotRows_->addWidget(w, 1);
    }
}

// Returns the fault text of the write, empty on success, as saveReportAsked expects.
QString RunComparisonWindow::saveReport(const QString& path) const {
    return ReportDocument::write(ReportDocument::comparisonContent(runs_, QLocale()), path);
}
