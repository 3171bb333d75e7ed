// The real message box, not the test hook: its Help button closes the box
// and then runs the help action; OK runs nothing.
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Clicks a button of the modal box as soon as it is up, polling the event
// loop that the box runs.
void clickWhenShown(QMessageBox::StandardButton which, bool& hadHelpButton) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, which, &hadHelpButton] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        hadHelpButton = box->button(QMessageBox::Help) != nullptr;
        poll->stop();
        poll->deleteLater();
        box->button(which)->click();
    });
    poll->start(10);
}

class RealMessageBox : public ::testing::Test {
protected:
    void SetUp() override { MessageBox::setHook({}); }
    void TearDown() override { MessageRecorder::install(); }
};

TEST_F(RealMessageBox, HelpClosesTheBoxAndThenRunsTheHelpAction) {
    int helped = 0;
    bool hadHelpButton = false;
    clickWhenShown(QMessageBox::Help, hadHelpButton);
    MessageBox::show("Error: text", "Warning", MessageBox::Icon::Exclamation, [&] {
        // The box is gone by the time the help runs.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ++helped;
    });
    EXPECT_TRUE(hadHelpButton);
    EXPECT_EQ(helped, 1);
}

TEST_F(RealMessageBox, OkRunsNoHelpAndABoxWithoutHelpHasNoHelpButton) {
    int helped = 0;
    bool hadHelpButton = false;
    clickWhenShown(QMessageBox::Ok, hadHelpButton);
    MessageBox::show("Error: text", "Warning", MessageBox::Icon::Exclamation, [&] { ++helped; });
    EXPECT_TRUE(hadHelpButton);
    EXPECT_EQ(helped, 0);

    clickWhenShown(QMessageBox::Ok, hadHelpButton);
    MessageBox::show("Error: text", "Warning");
    EXPECT_FALSE(hadHelpButton);
}

} // namespace
