#include "platform/Design.h"
#include "platform/ScaleLabel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace {

// A scale label left of a chart, as the SAR window has them: the label 49 pixels wide from the
// window's edge, the chart from x = 64.
class ScaleLabelTest : public testing::Test {
protected:
    void SetUp() override {
        parent_.resize(400, 300);
        chart_ = new QWidget(&parent_);
        chart_->setGeometry(64, 20, 300, 260);
        label_ = new ScaleLabel("7FFH", &parent_);
        label_->setFont(Design::font("Arial", 11.25, true));
        label_->setGeometry(design_);
        parent_.show();
        QApplication::processEvents();
    }
    // Sets the text and lets the label paint and apply its fit.
    void show(const QString& text) {
        label_->setText(text);
        label_->repaint();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    bool textFits() const {
        const int advance = QFontMetrics(label_->shownFont()).horizontalAdvance(label_->text());
        return advance <= label_->width();
    }
    // The rightmost column holding the label's red text, -1 for none.
    int lastRedColumn() {
        const QImage image = label_->grab().toImage();
        int last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (QColor(image.pixel(x, y)).red() > 160 &&
                    QColor(image.pixel(x, y)).green() < 100)
                    last = x;
        return last;
    }

    QWidget parent_;
    QWidget* chart_ = nullptr;
    ScaleLabel* label_ = nullptr;
    const QRect design_{0, 100, 49, 17};
};

TEST_F(ScaleLabelTest, ATextThatFitsKeepsThePlaceAndTheFont) {
    Design::setTextColour(label_, QColor(255, 0, 0));
    show("FFF");
    EXPECT_EQ(label_->geometry(), design_);
    EXPECT_EQ(label_->shownFont(), label_->font());
    EXPECT_GE(lastRedColumn(), 0);
}

// FFFFFFFF (73 pixels in Arial bold 11.25 pt) has no room beside the chart: the label takes all
// the room there is up to the chart and draws it smaller, whole; short again, it goes back.
TEST_F(ScaleLabelTest, ALongTextTakesTheRoomUpToTheChartThenAsmallerFont) {
    Design::setTextColour(label_, QColor(255, 0, 0));
    show("FFFFFFFF");
    ASSERT_TRUE(waitUntil([&] { return label_->geometry() != design_; }, 2000));
    EXPECT_EQ(label_->geometry().left(), 0);
    EXPECT_GT(label_->geometry().right(), design_.right());
    EXPECT_LT(label_->geometry().right(), chart_->geometry().left());
    EXPECT_FALSE(label_->geometry().intersects(chart_->geometry()));
    EXPECT_LT(label_->shownFont().pointSizeF(), 11.25);
    EXPECT_GE(label_->shownFont().pointSizeF(), 9.0);
    EXPECT_TRUE(textFits());
    // The drawn text ends before the label's last column: nothing is cut at the edge.
    EXPECT_LT(lastRedColumn(), label_->width() - 1);
    EXPECT_GT(lastRedColumn(), label_->width() / 2);

    show("7FF");
    EXPECT_EQ(label_->geometry(), design_);
    EXPECT_EQ(label_->shownFont(), label_->font());
}

// With room on the left (the sigma-delta window's labels stand 4 pixels in), a wider text first
// grows the label leftward, keeping its right edge, and keeps the font while that is enough.
TEST_F(ScaleLabelTest, ALabelWithRoomOnTheLeftGrowsLeftward) {
    const QRect inset(10, 100, 50, 17);
    label_->setGeometry(inset);
    QApplication::processEvents();
    show("FFFFFF"); // 55 pixels
    ASSERT_TRUE(waitUntil([&] { return label_->geometry() != inset; }, 2000));
    EXPECT_EQ(label_->geometry().right(), inset.right());
    EXPECT_GE(label_->geometry().left(), 0);
    EXPECT_LT(label_->geometry().left(), inset.left());
    EXPECT_EQ(label_->shownFont(), label_->font());
    EXPECT_TRUE(textFits());

    // The window moves the widened label down: that is its new place once the text is short.
    label_->move(label_->x(), 200);
    show("FFF");
    EXPECT_EQ(label_->geometry(), inset.translated(0, 100));
}

} // namespace
