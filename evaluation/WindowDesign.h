#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

class QMainWindow;
class QWidget;
class RegisterField;
namespace Design {
class Table;
}

/// The controls of an evaluation window as one declarative table: each row
/// names a control, its kind, the group it sits in, its caption or design
/// text, its list items and its place in twips. Both evaluation windows build
/// themselves from such a table, through the design table every window goes
/// through (Design::Table), adding the register fields and the menus.
class WindowDesign {
public:
    enum class Kind {
        RedFrame, // group with its caption in red
        Frame,    // group with a plain caption
        Label,    // caption; names its buddy control for screen readers
        CheckBox, // check box with its caption
        List,     // drop-down list
        EditList, // list the user may also type into
        Text,     // text field the user types into
        Display,  // display-only text field (disabled)
        ReadOnly, // text field the program writes and the user may select from
        Reg16,    // register fields by width
        Reg8,
        Reg1,
        RegShow,    // register shown only, never sent
        Button,     // Arial bold 12
        Chart,      // strip chart
        ScaleLabel, // red, Arial bold 11.25
    };

    enum Flags : unsigned {
        None = 0,
        Disabled = 1,
        Checked = 2,
        Hidden = 4,
        ThreeChars = 8, // DAC data: at most 3 digits
    };

    struct Control {
        Kind kind;
        const char* name;
        const char* parent; // "" for the window's client area
        const char* text;
        int left, top, width, height;
        unsigned flags = None;
        const char* buddy = nullptr;
        QStringList items = {};
    };

    /// What a control sets and in which units, shown when the mouse rests on
    /// it and on the label that names it.
    struct Tip {
        const char* name;
        const char* text;
    };

    struct MenuItem {
        const char* name;
        const char* caption;
    };
    struct Menu {
        const char* name;
        const char* caption;
        std::vector<MenuItem> items;
    };

    /// Gives the window its light grey client area of the design's size (in
    /// twips), with the evaluation windows' font and readable disabled texts,
    /// then builds every control of the table in order (a later row lies
    /// above an earlier one where they overlap) and the menus.
    WindowDesign(QMainWindow* window, int clientWidthTwips, int clientHeightTwips,
                 std::span<const Control> controls, std::span<const Menu> menus);
    ~WindowDesign();

    QWidget* client() const { return client_; }
    /// Gives the named controls their tips; a name the table does not hold
    /// ends the program, as with get().
    void setTips(std::span<const Tip> tips) const;
    /// The control of that name; a name the table does not hold is a fault
    /// of the program and ends it.
    QWidget* get(const char* name) const;
    template <class T> T* as(const char* name) const { return static_cast<T*>(get(name)); }

    /// Every register field by its name.
    const QHash<QString, RegisterField*>& fields() const { return fields_; }

    /// A length the design gives in pixels of a 96-dpi display, in pixels of
    /// this screen.
    static int screenPixels(double pixelsAt96Dpi);

    /// The platform's decimal separator, as the number texts take it ('.'
    /// when the platform's is no single ASCII character).
    static char decimalPoint();

private:
    QWidget* client_ = nullptr;
    std::unique_ptr<Design::Table> table_;
    QHash<QString, RegisterField*> fields_;
};
