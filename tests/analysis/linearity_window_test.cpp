// "Linearity..." in the SAR analysis window's context menu: the linearity window over the run
// shown and run files added, for a ramp or a sine input.
#include "analysis/LinearityWindow.h"
#include "analysis/ReportPlots.h"
#include "analysis/RunActions.h"
#include "analysis/core/RunFile.h"
#include "platform/FileDialog.h"
#include "run_fixtures.h"
#include "shell/AnalysisWindow.h"
#include "shell/Windows.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Id = Windows::Id;
using namespace run_fixtures;

namespace {

// A ramp's codes 100..120, five hits a code, with code 110 missing and 111 taking its hits.
std::vector<std::int32_t> rampCodes() {
    std::vector<std::int32_t> codes;
    for (int k = 100; k <= 120; ++k)
        for (int i = 0; i < 5; ++i)
            codes.push_back(k == 110 ? 111 : k);
    return codes;
}

class LinearityWindowTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        FileDialog::setHook([this](const FileDialog::Request&) { return answer; });
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        FileDialog::setHook({});
        ProgramFixture::TearDown();
    }
    QTemporaryDir dir;
    QString answer;
};

} // namespace

TEST_F(LinearityWindowTest, TheSarAnalysisMenuOpensItOnTheRunShown) {
    const RunRecord shown = sarRun(rampCodes());
    Windows::analysis(Id::SAR_MOTH_Analysis).AnalyseData(shown);
    QWidget& analysis = Windows::get(Id::SAR_MOTH_Analysis);
    const QPoint at(analysis.width() / 2, analysis.height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, analysis.mapToGlobal(at));
    QApplication::sendEvent(&analysis, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(texts.mid(0, 5),
              (QStringList{"Run Report...", "Save Run As...", "Open Run...", "Linearity...", "-"}));
    menu->actions()[3]->trigger();
    menu->close();

    auto* window = analysis.findChild<LinearityWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->runCount(), 1);
    ASSERT_TRUE(window->linearity());
    const Linearity& l = *window->linearity();
    EXPECT_EQ(l.firstCode, 101);
    EXPECT_EQ(l.lastCode, 119);
    EXPECT_EQ(l.missingCodes, std::vector<int>{110});
    EXPECT_DOUBLE_EQ(*l.dnl[111], 1.0);
    EXPECT_TRUE(window->figuresText().contains("Missing codes: 110"));
    // The plots show the span.
    auto* dnl = window->findChild<CodeFigurePlot*>("LinearityDnlPlot");
    ASSERT_NE(dnl, nullptr);
    EXPECT_EQ(dnl->firstCode(), 101);
    EXPECT_EQ(dnl->lastCode(), 119);
    EXPECT_GE(dnl->axisTop(), 1.0);
    EXPECT_LE(dnl->axisBottom(), -1.0);
}

TEST_F(LinearityWindowTest, FilesAddTheirRunsAndOnlySarRunsAreTaken) {
    const RunRecord shown = sarRun(rampCodes());
    Windows::analysis(Id::SAR_MOTH_Analysis).AnalyseData(shown);
    LinearityWindow* window = RunActions::showLinearity();
    ASSERT_NE(window, nullptr);
    // A second run filling code 110 with five hits.
    std::vector<std::int32_t> more = rampCodes();
    std::replace(more.begin() + 50, more.begin() + 55, 111, 110);
    answer = dir.filePath("more.csv");
    ASSERT_EQ(writeRunFile(answer.toStdString(), sarRun(more)), std::nullopt);
    window->findChild<QPushButton*>("LinearityAddFile")->click();
    EXPECT_EQ(window->runCount(), 2);
    ASSERT_TRUE(window->linearity());
    EXPECT_EQ(window->linearity()->samples, 2 * 105);
    // 110 has 5 of its 10 hits, 111 15 of 10.
    EXPECT_TRUE(window->linearity()->missingCodes.empty());
    EXPECT_NEAR(*window->linearity()->dnl[110], -0.5, 1e-12);
    EXPECT_NEAR(*window->linearity()->dnl[111], 0.5, 1e-12);

    // A sigma-delta run is refused with a message; the runs stay as they were.
    MessageRecorder::clear();
    answer = dir.filePath("sd.csv");
    ASSERT_EQ(writeRunFile(answer.toStdString(),
                           sdRun("RKT70F1", 10, [](int i) { return 0x800000 + i; })),
              std::nullopt);
    window->findChild<QPushButton*>("LinearityAddFile")->click();
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_TRUE(MessageRecorder::shown()[0].text.contains("sd.csv"));
    EXPECT_EQ(window->runCount(), 2);

    // The sine correction weighs the end codes of the span apart from the middle ones.
    const double rampEnd = *window->linearity()->dnl[101];
    window->setInput(LinearityInput::Sine);
    EXPECT_NE(*window->linearity()->dnl[101], rampEnd);

    // Opened again: from the run shown alone.
    EXPECT_EQ(RunActions::showLinearity()->runCount(), 1);
}
