#include "platform/FocusOutFilter.h"

#include "support/WaitUntil.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Two boxes in a window: the focus moves from the first to the second.
struct TwoBoxes {
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    int lost = 0;

    TwoBoxes() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        FocusOutFilter::install(first, [this] { ++lost; });
        window.show();
        QApplication::setActiveWindow(&window);
        first->setFocus();
        EXPECT_TRUE(waitUntil([&] { return first->hasFocus(); }));
    }
};

TEST(FocusOutFilter, LeavingTheBoxRaisesLostFocusOnce) {
    TwoBoxes w;
    w.second->setFocus();
    EXPECT_EQ(w.lost, 1);
    w.first->setFocus();
    EXPECT_EQ(w.lost, 1);
}

// A window being destroyed is hidden by the toolkit, and the focus leaves
// its box then: once detached, the reaction is not called, and the other
// children of the window are left as they are.
TEST(FocusOutFilter, DetachedFiltersRaiseNothing) {
    TwoBoxes w;
    w.second->setText("kept");
    FocusOutFilter::detachAll(&w.window);
    w.second->setFocus();
    w.window.hide();
    EXPECT_EQ(w.lost, 0);
    EXPECT_EQ(w.second->text(), "kept");
}

} // namespace
