#include "evaluation/WindowDesign.h"

#include "evaluation/RegisterField.h"
#include "platform/ComboBox.h"
#include "platform/Design.h"
#include "platform/DisplayField.h"
#include "platform/Frame.h"
#include "platform/ScaleLabel.h"
#include "platform/StripChart.h"
#include "platform/Twips.h"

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
using RowKind = Design::Row::Kind;

// A register field's width, carried in the design row to the window's own maker.
RegisterField::Width registerWidth(Kind kind) {
    switch (kind) {
    case Kind::Reg16:
        return RegisterField::Width::Bits16;
    case Kind::Reg8:
        return RegisterField::Width::Bits8;
    case Kind::Reg1:
        return RegisterField::Width::Bits1;
    default:
        return RegisterField::Width::DisplayOnly;
    }
}

Design::Row rowOf(const WindowDesign::Control& c) {
    Design::Row r{.kind = RowKind::Other, .name = c.name, .parent = c.parent};
    r.text = QString::fromUtf8(c.text);
    r.left = c.left;
    r.top = c.top;
    r.width = c.width;
    r.height = c.height;
    r.items = c.items;
    r.buddy = c.buddy;
    r.disabled = c.flags & WindowDesign::Disabled;
    r.checked = c.flags & WindowDesign::Checked;
    r.hidden = c.flags & WindowDesign::Hidden;
    switch (c.kind) {
    case Kind::RedFrame:
        r.kind = RowKind::Frame;
        r.colour = kRed;
        break;
    case Kind::Frame:
        r.kind = RowKind::Frame;
        break;
    case Kind::Label:
        r.kind = RowKind::Label;
        break;
    case Kind::ScaleLabel:
        r.kind = RowKind::ScaleLabel;
        r.font = Design::font("Arial", 11.25, true);
        r.colour = kRed;
        break;
    case Kind::CheckBox:
        r.kind = RowKind::CheckBox;
        break;
    case Kind::List:
        r.kind = RowKind::List;
        break;
    case Kind::EditList:
        r.kind = RowKind::EditList;
        break;
    case Kind::Text:
        r.kind = RowKind::Text;
        break;
    case Kind::Display:
        r.kind = RowKind::Display;
        break;
    case Kind::ReadOnly:
        r.kind = RowKind::ReadOnly;
        break;
    case Kind::Reg16:
    case Kind::Reg8:
    case Kind::Reg1:
    case Kind::RegShow:
        r.kind = RowKind::Other;
        r.variant = int(registerWidth(c.kind));
        r.maxLength = c.flags & WindowDesign::ThreeChars ? 3 : 0;
        break;
    case Kind::Button:
        r.kind = RowKind::Button;
        r.font = Design::font("Arial", 12, true);
        break;
    case Kind::Chart:
        r.kind = RowKind::StripChart;
        r.text = QStringLiteral("Samples");
        break;
    }
    return r;
}

// The register fields, the one kind of control of these windows the toolkit's adapters lack.
QWidget* makeRegisterField(const Design::Row& r, QWidget* parent) {
    auto* f = new RegisterField(RegisterField::Width(r.variant), parent);
    if (r.maxLength > 0)
        f->setMaxLength(r.maxLength);
    f->setDesignText(r.text);
    return f;
}

} // namespace

WindowDesign::WindowDesign(QMainWindow* window, int clientWidthTwips, int clientHeightTwips,
                           std::span<const Control> controls, std::span<const Menu> menus) {
    client_ = Design::clientArea(window, clientWidthTwips, clientHeightTwips);
    client_->setFont(Design::font("Arial", 8.25));
    Design::setBackground(window, Design::kLightGrey);

    std::vector<Design::Row> rows;
    rows.reserve(controls.size());
    for (const Control& c : controls)
        rows.push_back(rowOf(c));
    table_ = std::make_unique<Design::Table>(client_, rows, makeRegisterField);
    for (const Control& c : controls) {
        if (auto* field = qobject_cast<RegisterField*>(get(c.name)))
            fields_.insert(field->objectName(), field);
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

WindowDesign::~WindowDesign() = default;

void WindowDesign::setTips(std::span<const Tip> tips) const {
    for (const Tip& t : tips) {
        const QString text = QString::fromUtf8(t.text);
        get(t.name)->setToolTip(text);
        for (QWidget* label : table_->labelsOf(t.name))
            label->setToolTip(text);
    }
}

QWidget* WindowDesign::get(const char* name) const {
    QWidget* w = table_->find(name);
    if (!w)
        qFatal("the window's design has no control %s", name);
    return w;
}

int WindowDesign::screenPixels(double pixelsAt96Dpi) {
    return int(std::lround(pixelsAt96Dpi * Twips::logicalDpi() / 96.0));
}

char WindowDesign::decimalPoint() {
    return Design::decimalPoint();
}
