#include "platform/ComboBox.h"

#include "support/UserPick.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A list box in a shown, active window, with its Click events counted.
class ComboBoxTest : public testing::Test {
protected:
    ComboBox* makeBox(bool editable) {
        box = new ComboBox(editable, &host);
        box->addItems({"100", "1000", "10000"});
        other = new QLineEdit(&host);
        other->move(0, 40);
        QObject::connect(box, &ComboBox::Click, [this] {
            ++clicks;
            indexAtClick = box->ListIndex();
            textAtClick = box->Text();
        });
        host.show();
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        return box;
    }

    void typeIntoBox(const QString& text) {
        box->setFocus();
        ASSERT_TRUE(waitUntil([&] { return box->hasFocus(); }));
        typingField(*box)->selectAll();
        QTest::keyClicks(typingField(*box), text);
        other->setFocus();
        ASSERT_TRUE(waitUntil([&] { return other->hasFocus(); }));
    }

    QWidget host;
    ComboBox* box = nullptr;
    QLineEdit* other = nullptr;
    int clicks = 0;
    int indexAtClick = -2;
    QString textAtClick;
};

TEST_F(ComboBoxTest, ProgramSelectionRaisesClickEveryTime) {
    makeBox(false);
    box->setListIndex(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(indexAtClick, 2);
    EXPECT_EQ(textAtClick, "10000");
    // Selecting the item that is already selected is a selection too.
    box->setListIndex(2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(box->ListIndex(), 2);
    EXPECT_EQ(box->Text(), "10000");
    // A fixed list has no text of its own.
    box->setText("55");
    EXPECT_EQ(box->Text(), "10000");
    EXPECT_EQ(box->ListIndex(), 2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ComboBoxTest, UserPickWithTheKeyboardRaisesClick) {
    makeBox(false);
    box->setListIndex(0);
    box->setFocus();
    ASSERT_TRUE(waitUntil([&] { return box->hasFocus(); }));
    // The key goes where the focus is: the toolkit's box the list box holds.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(indexAtClick, 1);
    EXPECT_EQ(textAtClick, "1000");
}

TEST_F(ComboBoxTest, ProgramSelectionAfterTypingShowsTheItem) {
    makeBox(true);
    box->setListIndex(1);
    typeIntoBox("12abc");
    EXPECT_EQ(box->Text(), "12abc");
    EXPECT_EQ(box->ListIndex(), -1);
    EXPECT_EQ(clicks, 1);

    // The item the box held before the typing: selecting it again replaces the typed text.
    box->setListIndex(1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(indexAtClick, 1);
    EXPECT_EQ(textAtClick, "1000");
    EXPECT_EQ(box->Text(), "1000");
}

// Rebuilding a list puts the selected item back without a Click; the item under typed text is
// remembered apart from the selection, which stays none.
TEST_F(ComboBoxTest, ShowingAnItemIsNoSelectionEvent) {
    makeBox(true);
    box->setListIndex(2);
    typeIntoBox("7");
    EXPECT_EQ(box->ListIndex(), -1);
    EXPECT_EQ(box->lastSelectedIndex(), 2);
    box->showItem(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box->ListIndex(), 1);
    EXPECT_EQ(box->Text(), "1000");
    box->setText("55");
    EXPECT_EQ(box->lastSelectedIndex(), -1);
    EXPECT_EQ(clicks, 1);
}

} // namespace
