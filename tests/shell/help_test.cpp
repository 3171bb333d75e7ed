// The Help menu of every window, the About box, the guide the reset message
// points to, and the tips of the evaluation windows' settings.
#include "base/core/Catalogue.h"
#include "platform/ComboBox.h"
#include "shell/DownloadButton.h"
#include "shell/GuideWindow.h"
#include "shell/Help.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/CurrentModel.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/OpenedUrls.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct WindowCase {
    const char* name;
    const char* model; // nullptr: the main window
};

class HelpMenu : public ProgramFixture, public ::testing::WithParamInterface<WindowCase> {
protected:
    QMainWindow& window() {
        const WindowCase& c = GetParam();
        if (!c.model)
            return Windows::MOTH();
        Catalogue::setCurrentModel(c.model);
        const Catalogue::ModelEntry* e = Catalogue::lookup(c.model);
        QMainWindow& w = static_cast<QMainWindow&>(Windows::get(
            e->window == Catalogue::EvaluationWindow::SAR_MOTH ? Windows::Id::SAR_MOTH
                                                               : Windows::Id::SD_MOTH));
        // The sigma-delta window sends its clock divider at load; without a
        // board that only earns a port message.
        MessageRecorder::clear();
        return w;
    }
};

TEST_P(HelpMenu, HelpOpensTheGuideInTheBrowser) {
    QMainWindow& w = window();
    QAction* help = w.findChild<QAction*>("HelpHelp");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), "&Help");
    help->trigger();

    ASSERT_EQ(OpenedUrls::opened().size(), 1);
    const QUrl url = OpenedUrls::opened().first();
    EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
    EXPECT_TRUE(url.fragment().isEmpty());
    EXPECT_TRUE(url.toLocalFile().endsWith("/doc/guide.html")) << url.toString().toStdString();
    EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile());
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
}

TEST_P(HelpMenu, AboutShowsTheVersionTheQtVersionAndTheLicence) {
    QMainWindow& w = window();
    QAction* about = w.findChild<QAction*>("HelpAbout");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), "A&bout");
    about->trigger();

    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    const MessageBox::Shown& box = MessageRecorder::shown().first();
    EXPECT_EQ(box.title, "About MOTH");
    EXPECT_EQ(box.icon, MessageBox::Icon::Information);
    EXPECT_TRUE(box.text.contains(QString("Version ") + MOTH_VERSION)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QString("Qt ") + qVersion())) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("MIT licence"));
    EXPECT_TRUE(OpenedUrls::opened().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Windows, HelpMenu,
                         ::testing::Values(WindowCase{"Main", nullptr},
                                           WindowCase{"Sar", "RKT70C2"},
                                           WindowCase{"SigmaDelta", "RKT70E1"}),
                         [](const auto& info) { return std::string(info.param.name); });

using HelpTest = ProgramFixture;

// The reset message sends the user to "Help-->Index": the main window's Index opens the guide at
// its contents, a list that leads to every section of the page.
TEST_F(HelpTest, IndexOpensTheGuidesContents) {
    QAction* index = Windows::MOTH().findChild<QAction*>("HelpIndex");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->text(), "&Index");
    const QList<QAction*> items = Windows::MOTH().findChild<QMenu*>("Menu_help")->actions();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first(), index);
    index->trigger();

    ASSERT_EQ(OpenedUrls::opened().size(), 1);
    const QUrl url = OpenedUrls::opened().first();
    EXPECT_EQ(url.fragment(), "contents");
    QFile page(url.toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << url.toString().toStdString();
    const QString html = QString::fromUtf8(page.readAll());
    const qsizetype navAt = html.indexOf("<nav>");
    ASSERT_GE(navAt, 0);
    const QString nav = html.mid(navAt, html.indexOf("</nav>", navAt) - navAt);
    EXPECT_TRUE(nav.contains("<h2 id=\"contents\">Contents</h2>"));
    const QRegularExpression section("<h2 id=\"([^\"]+)\">");
    int sections = 0;
    for (const QRegularExpressionMatch& m : section.globalMatch(html)) {
        if (m.captured(1) == "contents")
            continue;
        ++sections;
        EXPECT_TRUE(nav.contains("href=\"#" + m.captured(1) + "\""))
            << "the contents lack the section " << m.captured(1).toStdString();
    }
    // Downloading, saving runs, the report, pictures, Python, moth-cli and the firmware at least.
    EXPECT_GE(sections, 7);
    EXPECT_TRUE(nav.contains("href=\"#downloading\""));
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
}

// Building the program alone writes the guide beside it, so Help finds it after a build of just
// `moth` (as the demo does).
TEST(GuideBuild, BuildingTheProgramWritesTheGuide) {
    if (QString(MOTH_CMAKE_GENERATOR) != "Ninja")
        GTEST_SKIP() << "the build graph is read with ninja; this build uses " MOTH_CMAKE_GENERATOR;
    QProcess ninja;
    ninja.start(MOTH_MAKE_PROGRAM, {"-C", MOTH_BUILD_DIR, "-t", "commands", "moth"});
    ASSERT_TRUE(ninja.waitForFinished(60000));
    ASSERT_EQ(ninja.exitCode(), 0) << ninja.readAllStandardError().toStdString();
    const QStringList commands = QString::fromLocal8Bit(ninja.readAllStandardOutput()).split('\n');
    const QString guide = QStringLiteral(MOTH_BIN_DIR) + "/doc/guide.html";
    const bool writesGuide = std::any_of(commands.begin(), commands.end(), [&](const QString& c) {
        return c.contains("moth-mkguide") && c.contains("docs/guide.md") && c.contains(guide);
    });
    EXPECT_TRUE(writesGuide) << "no command of the build of moth writes " << guide.toStdString();
}

TEST_F(HelpTest, TheVersionIsTheOneTheMainWindowCaptionShows) {
    // The build's version and the main window's title line must not drift apart.
    QLabel* title = Windows::MOTH().findChild<QLabel*>("Label8");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->text().endsWith(QString(" v") + MOTH_VERSION))
        << title->text().toStdString();
}

TEST_F(HelpTest, TheResetMessageHasAHelpButtonThatOpensTheDownloadingSection) {
    BoardSim board({"--no-identify"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    MainWindow& moth = Windows::MOTH();
    moth.show();
    moth.ComSelect().setListIndex(1);
    moth.DownloadButton_Click();
    EXPECT_TRUE(waitUntil([] { return !DownloadProcedure::running(); }, 60000));

    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    const MessageBox::Shown& box = MessageRecorder::shown().first();
    EXPECT_TRUE(box.text.startsWith("Error: Could not RESET the device"));
    // The pointer to the instructions closes the specified text; the line of
    // cause follows it.
    EXPECT_TRUE(box.text.contains("See downloading instructions under 'Help-->Index'\r\n"));
    ASSERT_TRUE(box.help) << "the reset message offers no Help button";
    EXPECT_TRUE(OpenedUrls::opened().isEmpty()); // only a click opens the guide
    box.help();

    ASSERT_EQ(OpenedUrls::opened().size(), 1);
    const QUrl url = OpenedUrls::opened().first();
    EXPECT_EQ(url.fragment(), "downloading");
    // The section is there in the page the browser gets.
    QFile page(url.toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << url.toString().toStdString();
    const QByteArray html = page.readAll();
    const int at = html.indexOf("id=\"downloading\"");
    ASSERT_GE(at, 0);
    EXPECT_TRUE(html.mid(at, 200).contains("Downloading")) << html.mid(at, 200).toStdString();
}

TEST_F(HelpTest, OtherMessagesOfferNoHelpButton) {
    MainWindow& moth = Windows::MOTH();
    moth.ComSelect().setListIndex(0);
    moth.NextButton_Click();
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_EQ(MessageRecorder::shown().first().text, "Error: Please select a COM port.");
    EXPECT_FALSE(MessageRecorder::shown().first().help);
}

// Where no browser takes the guide, the program shows it in a window of its own.
TEST_F(HelpTest, WithoutABrowserTheGuideOpensInTheProgramsOwnWindow) {
    QList<QUrl> asked;
    Help::setUrlOpener([&asked](const QUrl& url) {
        asked.append(url);
        return false;
    });
    QAction* help = Windows::MOTH().findChild<QAction*>("HelpHelp");
    ASSERT_NE(help, nullptr);
    help->trigger();

    ASSERT_EQ(asked.size(), 1); // the browser was asked first
    QTextBrowser* guide = GuideWindow::current();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->windowTitle(), "MOTH user guide");
    EXPECT_EQ(guide->source().toLocalFile(), asked.first().toLocalFile());
    EXPECT_TRUE(guide->toPlainText().contains("Downloading"));
    EXPECT_EQ(guide->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());

    // A section opens in the same window, scrolled down to its heading.
    Help::openGuide(Help::kDownloadingSection);
    EXPECT_EQ(GuideWindow::current(), guide);
    EXPECT_EQ(guide->source().fragment(), "downloading");
    EXPECT_GT(guide->verticalScrollBar()->value(), 0) << "not scrolled to the section";

    QTest::keyClick(guide, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([] { return GuideWindow::current() == nullptr; }));
}

// The system's own path to a browser: xdg-open, which exits with 3 when it
// finds nothing to show a page with. A stand-in on PATH records its argument
// and exits as told.
struct XdgOpenCase {
    const char* name;
    int exitCode;
    bool ownWindow;
};

void PrintTo(const XdgOpenCase& c, std::ostream* os) {
    *os << c.name;
}

class SystemBrowser : public ProgramFixture, public ::testing::WithParamInterface<XdgOpenCase> {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        path_ = qgetenv("PATH");
        Help::setUrlOpener({});
    }
    void TearDown() override {
        qputenv("PATH", path_);
        if (QTextBrowser* guide = GuideWindow::current())
            delete guide;
        ProgramFixture::TearDown();
    }

private:
    QByteArray path_;
};

TEST_P(SystemBrowser, TheGuideGoesToXdgOpenAndToTheOwnWindowWhenItFindsNoBrowser) {
    const XdgOpenCase& c = GetParam();
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString args = bin.filePath("args");
    {
        QFile script(bin.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\nmv '%1.part' '%1'\n"
                             "exit %2\n")
                         .arg(args)
                         .arg(c.exitCode)
                         .toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");

    Help::openGuide(Help::kDownloadingSection);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(args); }, 10000))
        << "xdg-open was not run";
    QFile got(args);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    const QUrl url = Help::guideUrl(Help::kDownloadingSection);
    EXPECT_EQ(got.readAll().trimmed(), url.toEncoded());

    if (c.ownWindow) {
        ASSERT_TRUE(waitUntil([] { return GuideWindow::current() != nullptr; }, 10000));
        EXPECT_EQ(GuideWindow::current()->source(), url);
    } else {
        // The stand-in has ended by now; give its end time to arrive.
        waitUntil([] { return GuideWindow::current() != nullptr; }, 1000);
        EXPECT_EQ(GuideWindow::current(), nullptr);
    }
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ExitCodes, SystemBrowser,
                         ::testing::Values(XdgOpenCase{"BrowserTookIt", 0, false},
                                           XdgOpenCase{"NoBrowser", 3, true},
                                           XdgOpenCase{"OpeningFailed", 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every list, field and check box of an evaluation window stands for a setting
// or a figure of the chip: each says what it is when the mouse rests on it, and
// so does the label that names it.
class SettingTips : public ProgramFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(SettingTips, EveryControlOfTheWindowHasATipAndItsLabelShowsTheSame) {
    const char* model = GetParam();
    Catalogue::setCurrentModel(model);
    const Catalogue::ModelEntry* e = Catalogue::lookup(model);
    QWidget& w =
        Windows::get(e->window == Catalogue::EvaluationWindow::SAR_MOTH ? Windows::Id::SAR_MOTH
                                                                        : Windows::Id::SD_MOTH);
    int controls = 0;
    for (QWidget* c : w.findChildren<QWidget*>()) {
        const bool setting =
            qobject_cast<QComboBox*>(c) || qobject_cast<QCheckBox*>(c) ||
            (qobject_cast<QLineEdit*>(c) && !qobject_cast<QComboBox*>(c->parent()));
        if (!setting)
            continue;
        ++controls;
        EXPECT_FALSE(c->toolTip().isEmpty()) << model << ": " << c->objectName().toStdString();
    }
    EXPECT_GT(controls, 30) << "the window's controls were not found";
    for (QLabel* label : w.findChildren<QLabel*>()) {
        if (label->buddy())
            EXPECT_EQ(label->toolTip(), label->buddy()->toolTip())
                << model << ": " << label->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SettingTips,
                         ::testing::Values("RKT70A2", "RKT70C3", "RKT70E1", "RKT70F1"));

} // namespace
