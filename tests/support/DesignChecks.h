#pragma once

#include "platform/Twips.h"

#include <QMainWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

/// Checks of a window against its design, shared by the window tests.
namespace DesignChecks {

/// Twips (1440 to the inch) at the screen's logical resolution, restated here
/// rather than taken from the program.
inline int px(int twips) {
    return int(std::lround(twips * Twips::logicalDpi() / 1440.0));
}

/// A control's place in the design: its name, the name of the widget that
/// holds it, and left, top, width, height in twips (-1: not given).
struct Place {
    const char* name;
    const char* group;
    int left, top, width, height;
};

/// The control stands in its group where the design puts it (within 1 px).
inline void expectPlaced(QWidget& window, const Place& c) {
    QWidget* control = window.findChild<QWidget*>(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    ASSERT_NE(control->parentWidget(), nullptr) << c.name;
    EXPECT_EQ(control->parentWidget()->objectName(), c.group) << c.name;
    const QRect r = control->geometry();
    EXPECT_NEAR(r.left(), px(c.left), 1) << c.name;
    EXPECT_NEAR(r.top(), px(c.top), 1) << c.name;
    if (c.width >= 0) {
        EXPECT_NEAR(r.width(), px(c.width), 1) << c.name;
    }
    if (c.height >= 0) {
        EXPECT_NEAR(r.height(), px(c.height), 1) << c.name;
    }
}

/// No control covers another, and each lies inside the client area or frame
/// that holds it.
template <class Frame> void expectControlsDoNotOverlap(QMainWindow& w) {
    std::vector<QWidget*> areas = {w.centralWidget()};
    for (Frame* frame : w.findChildren<Frame*>())
        areas.push_back(frame);
    for (QWidget* area : areas) {
        const QList<QWidget*> controls = area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (int i = 0; i < controls.size(); ++i) {
            if (controls[i]->isWindow())
                continue;
            const QRect a = controls[i]->geometry();
            EXPECT_TRUE(QRect(QPoint(0, 0), area->size()).contains(a))
                << controls[i]->objectName().toStdString();
            for (int j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(a.intersects(controls[j]->geometry()))
                    << controls[i]->objectName().toStdString() << " and "
                    << controls[j]->objectName().toStdString();
        }
    }
}

} // namespace DesignChecks
