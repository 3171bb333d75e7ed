#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <optional>
#include <span>

class QMainWindow;
class QWidget;

/// Small helpers for windows whose design gives every control's place in
/// twips, its font in points and its colours as RGB.
namespace Design {

inline const QColor kLightGrey(192, 192, 192);
/// Captions and texts of disabled controls: dark grey, readable on the light grey.
inline const QColor kDisabledGrey(128, 128, 128);

/// Names the control (so tests and tools find it) and places it, in twips
/// from the top left corner of its parent's client area.
void place(QWidget* w, const char* name, int left, int top, int width, int height);

QFont font(const char* family, double points, bool bold = false, bool italic = false);

void setTextColour(QWidget* w, const QColor& colour);

/// Gives the window a light grey client area of the design's size (in twips)
/// as its central widget, named "client", and returns it. Each time the window
/// is shown it is fitted to its screen's free area (fitToScreen).
QWidget* clientArea(QMainWindow* window, int widthTwips, int heightTwips);

/// Fits a window made by clientArea to a free screen area (`available`, in
/// the screen's coordinates). Where the window with its menu bar and frame
/// fits, nothing changes. Where it does not, the client area moves into a
/// scroll area (named "clientScroll") that becomes the central widget, and the
/// window takes the free area's size at most and lies inside it; the client
/// area and every control in it keep their size and place. A window already
/// scrolling that fits again is sized to show all of its client area. Either
/// way a window lying partly past an edge of the area moves onto it.
void fitToScreen(QMainWindow* window, const QRect& available);

/// Fits a window laid out by its own layout (not made by clientArea) to a free screen area: a
/// window larger than the area, with its frame, is made smaller (down to its layout's minimum),
/// and one lying partly past an edge moves onto it.
void keepOnScreen(QWidget* window, const QRect& available);

/// Lets the client area grow, below and to the right, to hold a control that
/// has grown beyond its design size (an expanded group), and shrink back to
/// its design size, no smaller, when it no longer needs to; then fits its
/// window to the screen again.
void holdInClientArea(QWidget* control);
/// Window, button and field backgrounds.
void setBackground(QWidget* w, const QColor& colour);
/// The decimal separator the windows write numbers with: the locale's, where
/// it is one ASCII character, else '.'.
char decimalPoint();

/// One control of a window's design table.
struct Row {
    enum class Kind {
        Frame,       // captioned group that reports clicks and can collapse; colour: its caption's
        GroupBox,    // plain captioned group
        Label,       // caption; names its buddy control
        ScaleLabel,  // a strip chart's scale label
        CheckBox,    // check box with its caption
        List,        // drop-down list
        EditList,    // list the user may also type into
        Text,        // text field the user types into
        Display,     // display-only text field (disabled), keeping its whole text
        ReadOnly,    // text field the program writes and the user may select from
        Result,      // read-only white result field
        Button,      // push button
        StripChart,  // strip chart; text: its accessible name
        BarChart,    // bar chart titled (and named) with its text
        Picture,     // picture or plain label the window fills in itself
        ProgressBar, // progress bar
        Other,       // made by the window's own maker
    };

    Kind kind;
    const char* name;
    /// The group the control sits in; nullptr or "" for the client area.
    const char* parent = nullptr;
    /// Caption or design text.
    QString text = {};
    /// Twips from the top left corner of the client area or of the group.
    int left = 0, top = 0, width = 0, height = 0;
    std::optional<QFont> font = {};
    /// Text colour of the enabled control (a frame's caption colour).
    std::optional<QColor> colour = {};
    std::optional<QColor> background = {};
    QStringList items = {};
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    /// Labels: the control they name.
    const char* buddy = nullptr;
    const char* accessibleName = nullptr;
    bool disabled = false;
    bool checked = false;
    bool hidden = false;
    /// Text fields (and the window's own fields): the most characters they take (0: the
    /// toolkit's own limit).
    int maxLength = 0;
    /// Other: a number the window's maker reads (a register field's width, say).
    int variant = 0;
};

/// Builds a window's controls from its design table, in order (groups before
/// what they hold; a later row lies above an earlier one where they overlap),
/// names and places each, gives it its font, colours and state, and makes
/// each label the buddy of the control it names. Every window builds itself
/// through this, so a control's name, text and place are written in one spot.
class Table {
public:
    using Maker = std::function<QWidget*(const Row&, QWidget* parent)>;

    Table(QWidget* client, std::span<const Row> rows, const Maker& other = {});

    /// The control of that name, or nullptr when the table holds none.
    QWidget* find(const char* name) const;
    /// The labels that name the control of that name.
    QList<QWidget*> labelsOf(const char* name) const;

private:
    QHash<QString, QWidget*> made_;
    QMultiHash<QString, QWidget*> labelsOf_;
};

} // namespace Design
