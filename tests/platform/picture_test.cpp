/*
 * Saves widgets as PNG or SVG through Picture, reads the files back, and drives the picture menu
 * as a user would. The fixture gives each test its own temporary folder, and a hook on FileDialog
 * answers with paths inside it, so no dialog opens. Menu tests call installMenu and show the
 * widget before they send a right click, then trigger items by their text. Failures come back as
 * text from save, or through MessageRecorder when the menu did the saving.
 */
#include "platform/BarChart.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Picture.h"
#include "support/MessageRecorder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A widget whose picture is known: left half red, right half blue.
class TwoColours : public QWidget {
public:
    TwoColours() { resize(120, 60); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(0, 0, width() / 2, height(), Qt::red);
        // Taking the rest of the width, not a second half, leaves no unpainted column when the
        // width is odd.
        p.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::blue);
    }
};

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The recorder is shared between tests, so messages from an earlier one would upset the
        // counts here.
        MessageRecorder::clear();
    }
    void TearDown() override {
        // The hooks capture locals of the test body, which are gone by now, so none may stay
        // installed.
        FileDialog::setHook({});
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Right-clicks the widget the way the window system does, and returns the menu that opens.
    static QMenu* rightClick(QWidget& w) {
        const QPoint at(w.width() / 2, w.height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.mapToGlobal(at));
        // sendEvent returns after the handler has run, so the menu must already be open on the
        // next line. The result is null when no popup is up or it is not a QMenu.
        QApplication::sendEvent(&w, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static QAction* item(QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    QTemporaryDir dir;
};

TEST_F(PictureTest, PngHoldsTheWidgetAtOnceOrTwiceTheScreensResolution) {
    TwoColours w;
    const qreal ratio = w.screen()->devicePixelRatio();
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QString file = path(QString("w%1.png").arg(scale));
        // An empty text means success; a failure returns its reason.
        EXPECT_EQ(Picture::save(w, file, scale), QString());
        QImage read(file);
        ASSERT_FALSE(read.isNull());
        // With a screen ratio of 1, scale 2 gives 240 x 120 pixels.
        EXPECT_EQ(read.size(), QSize(120, 60) * ratio * scale);
        // Samples at a quarter and three quarters of the width stay clear of the seam in the
        // middle.
        EXPECT_EQ(read.pixelColor(read.width() / 4, read.height() / 2), QColor(Qt::red));
        EXPECT_EQ(read.pixelColor(read.width() * 3 / 4, read.height() / 2), QColor(Qt::blue));
    }
}

TEST_F(PictureTest, SvgIsChosenByTheSuffixAndSizedByTheScale) {
    TwoColours w;
    // The upper-case suffix must select SVG too.
    for (const auto& [name, scale] : {std::pair{"w.svg", 1}, std::pair{"W2.SVG", 2}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Picture::save(w, path(name), scale), QString());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        ASSERT_TRUE(text.contains("<svg")) << text.left(200).toStdString();
        // Its width is the widget's on the screen, in millimetres, times the scale.
        const QRegularExpressionMatch width =
            QRegularExpression(R"(<svg width="([0-9.]+)mm")").match(text);
        ASSERT_TRUE(width.hasMatch()) << text.left(200).toStdString();
        // At 96 dots per inch, 120 pixels are 31.75 mm, and 63.5 mm at scale 2. The viewBox stays
        // 120 by 60 at both scales.
        EXPECT_NEAR(width.captured(1).toDouble(), 120.0 * scale / w.logicalDpiX() * 25.4, 0.01);
        EXPECT_TRUE(text.contains("viewBox=\"0 0 120 60\""));
        // The red half is drawn as a vector fill, not as a picture of pixels.
        EXPECT_TRUE(text.contains("#ff0000"));
        EXPECT_FALSE(text.contains("<image"));
    }
}

TEST_F(PictureTest, AWriteThatFailsIsTold) {
    TwoColours w;
    for (const char* name : {"no-such-folder/w.png", "no-such-folder/w.svg"}) {
        SCOPED_TRACE(name);
        const QString fault = Picture::save(w, path(name), 1);
        EXPECT_TRUE(fault.contains("could not be written")) << fault.toStdString();
        EXPECT_FALSE(QFile::exists(path(name)));
    }
}

TEST_F(PictureTest, ChartMenuSavesAndCopiesThroughTheInnerWidgets) {
    BarChart chart;
    chart.resize(300, 200);
    chart.setRowData(QVector<double>{3, 5, 2});
    chart.setColumnCount(3);
    bool extraAdded = false;
    Picture::installMenu(chart, [&](QMenu& menu) {
        menu.addAction("Window item");
        extraAdded = true;
    });
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));

    // A right click lands on the chart view's viewport deep inside; the chart's menu opens.
    QWidget* inner = nullptr;
    // Keeps the last visible widget that has no child widgets.
    for (QWidget* w : chart.findChildren<QWidget*>())
        if (w->findChildren<QWidget*>().isEmpty() && w->isVisible())
            inner = w;
    ASSERT_NE(inner, nullptr);
    QMenu* menu = rightClick(*inner);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(extraAdded);
    ASSERT_NE(item(*menu, "Save Picture..."), nullptr);
    ASSERT_NE(item(*menu, "Window item"), nullptr);

    QList<FileDialog::Request> asked;
    QString answer = path("chart"); // no suffix: PNG is taken
    FileDialog::setHook([&](const FileDialog::Request& r) {
        asked.append(r);
        // The answer is captured by reference, so clearing it later turns the same hook into a
        // cancelled dialog.
        return answer;
    });
    item(*menu, "Save Picture at Twice the Resolution...")->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].mode, FileDialog::Mode::Save);
    EXPECT_TRUE(asked[0].filter.contains("*.svg"));
    const QImage saved(path("chart.png"));
    EXPECT_EQ(saved.size(), chart.size() * chart.screen()->devicePixelRatio() * 2);
    // Closed first, so that the next right click finds its own menu as the active popup.
    menu->close();

    // Cancelling the dialog writes nothing.
    answer.clear();
    menu = rightClick(*inner);
    ASSERT_NE(menu, nullptr);
    item(*menu, "Save Picture...")->trigger();
    // The one file is chart.png from the save before.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());

    // Emptied so that an older image cannot pass for the copy.
    QApplication::clipboard()->clear();
    item(*menu, "Copy Picture")->trigger();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), chart.size() * chart.screen()->devicePixelRatio());
    // QImage treats different pixel formats as unequal, so both sides are converted to one format
    // before comparing.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_ARGB32),
              Picture::image(chart, 1).convertToFormat(QImage::Format_ARGB32));
}

TEST_F(PictureTest, FailedSaveFromTheMenuShowsAMessage) {
    TwoColours w;
    Picture::installMenu(w);
    w.show();
    // The folder does not exist, which makes the write fail.
    FileDialog::setHook([&](const FileDialog::Request&) { return path("missing/w.png"); });
    QMenu* menu = rightClick(w);
    ASSERT_NE(menu, nullptr);
    item(*menu, "Save Picture...")->trigger();
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    // The message gives the file name without its folder.
    EXPECT_EQ(MessageRecorder::shown()[0].text, "w.png could not be written.");
}

} // namespace
