#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>

#include <string>

/// A strip chart's scale label, whose text is never cut. A text that fits stays in the place the
/// window gave the label. A wider one (a code of 0 makes the lowest scale value -1, written
/// FFFFFFFF) widens the label, first to the left, keeping its right edge, as far as the next
/// control or the edge of the parent, then to the right as far as the next control (the chart);
/// only a text that still does not fit is drawn in a smaller font. The label goes back to its
/// place when its text fits there again.
///
/// Where the window moves or resizes the label, that becomes its place. The label notices a new
/// text when it paints; until the widening has been applied (at once after) the text is drawn
/// small enough to fit the present width.
class ScaleLabel : public QLabel {
public:
    explicit ScaleLabel(const QString& text, QWidget* parent = nullptr);

    /// The place the window gave the label, in its parent's coordinates.
    QRect designRect() const { return design_; }
    /// Where the label stands for its present text, and the font the text is drawn in there.
    QRect fittedRect() const;
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int textWidth(const QFont& font) const;
    /// The room the label may take: from the control nearest to its left (or the parent's edge)
    /// to the one nearest to its right (or the parent's edge), on its rows.
    void room(int& left, int& right) const;
    QFont fontFor(int width) const;
    void applyFit();
    void adoptPlace();

    QRect design_;
    QRect applied_;
    bool adjusting_ = false;
    bool fitPending_ = false;
};

/// The three scale labels beside a strip chart, top to bottom. Every window writes its charts'
/// scale texts through this, so a live chart, its replay and a switched-off channel show them
/// alike.
struct ScaleLabelSet {
    QLabel& max;
    QLabel& mid;
    QLabel& min;

    void write(const std::string& maxText, const std::string& midText,
               const std::string& minText) const;
    /// Shows what another chart's labels show (a replay of a live run).
    void copyFrom(const QLabel& maxFrom, const QLabel& midFrom, const QLabel& minFrom) const;
    void clear() const;
};
