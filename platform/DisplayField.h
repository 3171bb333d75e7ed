#pragma once

#include <QLineEdit>

/// A field that shows a result and takes no typing. It holds its text whole (what reads it gets
/// every digit), and where the text is wider than the field at its font, the field shows the
/// leading part that fits followed by an ellipsis, so a cut number never passes for a whole one.
class DisplayField : public QLineEdit {
public:
    explicit DisplayField(const QString& text, QWidget* parent = nullptr);

    /// The text as the field shows it now.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};
