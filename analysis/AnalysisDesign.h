#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <Qt>

#include <map>
#include <span>
#include <string>

class QWidget;

/// The controls of a noise-analysis window as one declarative table: each row names a control,
/// its kind, the frame it sits in, its caption, its place in twips and its look. Both analysis
/// windows build themselves from such a table, through the design table every window goes
/// through (Design::Table), so a control's name, caption and place are written in one spot.
class AnalysisDesign {
public:
    enum class Kind { Frame, Label, Field, Histogram, Graph, Button };

    /// Bold red or blue marks the figures that matter most and matches the histogram bars;
    /// Scale is the bold red of the live charts' scale labels.
    enum class Look { Plain, RedBold, BlueBold, Scale };

    struct Control {
        Kind kind;
        const char* name;
        /// The frame the control sits in, or nullptr for the client area.
        const char* frame;
        /// Caption of a frame, label or button; title of a chart.
        const char* text;
        /// Twips from the top left corner of the client area or of the frame.
        int left, top, width, height;
        Look look = Look::Plain;
        /// Labels: the field they name.
        const char* buddy = nullptr;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    };

    static constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
    static constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

    static const QColor kRed;
    static const QColor kBlue;

    /// An analysis window's caption: "MOTH - <model> - ADC Noise Analysis", followed by
    /// " - <file name>" for a run opened from a run file.
    static QString caption(const std::string& model, const std::string& openedFile = {});

    /// Builds every control of the table, in order, on the client area (frames before what
    /// they hold): frames as group boxes, labels, read-only white fields, bar charts titled
    /// with their text, strip charts and buttons. Each label becomes the buddy of its field and
    /// gives the field its caption as accessible name.
    AnalysisDesign(QWidget* client, std::span<const Control> controls);

    /// The control of that name; a name the table does not hold is a fault of the program.
    QWidget* get(const char* name) const;
    template <class T> T* as(const char* name) const { return qobject_cast<T*>(get(name)); }

private:
    std::map<std::string, QWidget*> made_;
};
