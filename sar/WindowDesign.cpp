/*
 * Turns tables of controls and menus into the widgets of a window and then finds those widgets by
 * name. The constructor walks the control table once, making each widget inside its already made
 * parent, placing it and recording it under its object name. A second pass links labels to their
 * controls, which needs the first to be complete. Tooltips and lookups use the maps filled there,
 * and a name that is not in the design ends the program through qFatal.
 */
#include "sar/WindowDesign.h"

#include "platform/ComboBox.h"
#include "platform/Design.h"
#include "platform/DisplayField.h"
#include "platform/Frame.h"
#include "platform/ScaleLabel.h"
#include "platform/StripChart.h"
#include "platform/Twips.h"
#include "sar/RegisterField.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>

#include <cmath>

namespace {

const QColor kRed(255, 0, 0);

using Kind = WindowDesign::Kind;

// The new widget belongs to its Qt parent, so the caller must not delete it. Position, object name
// and the Disabled and Hidden flags are left to the constructor.
QWidget* makeControl(const WindowDesign::Control& c, QWidget* parent) {
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case Kind::RedFrame:
    case Kind::Frame: {
        auto* f = new Frame(text, parent);
        if (c.kind == Kind::RedFrame)
            f->setCaptionColour(kRed);
        return f;
    }
    case Kind::Label: {
        auto* l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    }
    case Kind::ScaleLabel: {
        auto* l = new ScaleLabel(text, parent);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setFont(Design::font("Arial", 11.25, true));
        Design::setTextColour(l, kRed);
        return l;
    }
    case Kind::CheckBox: {
        auto* b = new QCheckBox(text, parent);
        b->setChecked(c.flags & WindowDesign::Checked);
        return b;
    }
    case Kind::List:
    case Kind::EditList: {
        auto* box = new ComboBox(c.kind == Kind::EditList, parent);
        box->addItems(c.items);
        return box;
    }
    case Kind::Text:
    case Kind::Display:
    case Kind::ReadOnly: {
        // A result can be wider than its field (a sampling frequency of 15 significant digits
        // in a field for 7): it shows its leading digits and an ellipsis.
        auto* e =
            c.kind == Kind::Display ? new DisplayField(text, parent) : new QLineEdit(text, parent);
        // A Display field is disabled here whatever its flags say; the constructor's Disabled flag
        // can only switch a control off, never back on.
        e->setEnabled(c.kind != Kind::Display);
        e->setReadOnly(c.kind == Kind::ReadOnly);
        return e;
    }
    case Kind::Reg16:
    case Kind::Reg8:
    case Kind::Reg1:
    case Kind::RegShow: {
        const RegisterField::Width width = c.kind == Kind::Reg16  ? RegisterField::Width::Bits16
                                           : c.kind == Kind::Reg8 ? RegisterField::Width::Bits8
                                           : c.kind == Kind::Reg1
                                               ? RegisterField::Width::Bits1
                                               : RegisterField::Width::DisplayOnly;
        auto* f = new RegisterField(width, parent);
        if (c.flags & WindowDesign::ThreeChars)
            f->setMaxLength(3);
        f->setDesignText(text);
        return f;
    }
    case Kind::Button: {
        auto* b = new QPushButton(text, parent);
        b->setFont(Design::font("Arial", 12, true));
        return b;
    }
    case Kind::Chart: {
        auto* chart = new StripChart(parent);
        chart->setAccessibleName("Samples");
        return chart;
    }
    }
    // Reached only for a kind that no case handles. The constructor uses the result without a null
    // test, so a new kind needs its own case above.
    return nullptr;
}

} // namespace

WindowDesign::WindowDesign(QMainWindow* window, int clientWidthTwips, int clientHeightTwips,
                           std::span<const Control> controls, std::span<const Menu> menus) {
    client_ = Design::clientArea(window, clientWidthTwips, clientHeightTwips);
    // Child widgets inherit this font unless makeControl gives them their own, as it does for
    // scale labels and buttons.
    client_->setFont(Design::font("Arial", 8.25));
    Design::setBackground(window, Design::kLightGrey);

    // The client area stands under the empty name while the controls are made, so a control with
    // an empty parent name lands directly on it.
    made_.insert(QString(), client_);
    for (const Control& c : controls) {
        QWidget* parent = made_.value(QString::fromLatin1(c.parent));
        if (!parent)
            qFatal("%s: the group %s comes later in the design", c.name, c.parent);
        QWidget* w = makeControl(c, parent);
        Design::place(w, c.name, c.left, c.top, c.width, c.height);
        if (c.flags & Disabled)
            w->setEnabled(false);
        // An explicitly hidden child stays hidden when its window is shown.
        if (c.flags & Hidden)
            w->hide();
        // The key must equal the table name, because get() searches by that name.
        made_.insert(w->objectName(), w);
        if (auto* field = qobject_cast<RegisterField*>(w))
            fields_.insert(w->objectName(), field);
    }
    // Drops the temporary entry, so that get() accepts only names of real controls.
    made_.remove(QString());
    // A label names its control for screen readers (which read the label as
    // the control's name) and hands it the focus.
    for (const Control& c : controls) {
        // Done in a second pass because a label may precede its control in the table.
        if (c.kind == Kind::Label && c.buddy) {
            static_cast<QLabel*>(get(c.name))->setBuddy(get(c.buddy));
            labelsOf_.insert(QString::fromLatin1(c.buddy), get(c.name));
        }
    }

    for (const Menu& m : menus) {
        QMenu* menu = window->menuBar()->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(m.name);
        menu->menuAction()->setObjectName(m.name);
        for (const MenuItem& item : m.items) {
            QAction* a = menu->addAction(QString::fromUtf8(item.caption));
            a->setObjectName(item.name);
        }
    }
}

void WindowDesign::setTips(std::span<const Tip> tips) const {
    for (const Tip& t : tips) {
        const QString text = QString::fromUtf8(t.text);
        get(t.name)->setToolTip(text);
        // Hovering over a control's label shows the same tip as the control itself.
        for (QWidget* label : labelsOf_.values(QString::fromLatin1(t.name)))
            label->setToolTip(text);
    }
}

// Never returns null, so callers can use the result directly.
QWidget* WindowDesign::get(const char* name) const {
    QWidget* w = made_.value(QString::fromLatin1(name));
    if (!w)
        qFatal("the window's design has no control %s", name);
    return w;
}

// Scales to the current logical DPI, with halves rounded away from zero: 10 pixels at 120 DPI give
// 12.5, hence 13.
int WindowDesign::screenPixels(double pixelsAt96Dpi) {
    return int(std::lround(pixelsAt96Dpi * Twips::logicalDpi() / 96.0));
}

// Falls back to a full stop when the default locale's decimal point is not a single ASCII
// character; a comma is returned as it is.
char WindowDesign::decimalPoint() {
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point.at(0).unicode() < 0x80 ? char(point.at(0).unicode()) : '.';
}
