#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

/// A frame that groups controls under a caption, as the evaluation windows
/// draw them: an etched border with the caption set into its top edge, the
/// caption in a colour of its own (red for the main groups) while the controls
/// inside keep their normal text colour.
///
/// Click is raised when the user clicks on the frame itself, not on a control
/// inside it, so a frame can act as a switch (the SAR window's digital group
/// collapses and expands that way). A disabled frame raises nothing.
class Frame : public QWidget {
    Q_OBJECT
public:
    explicit Frame(const QString& caption = {}, QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    /// An ampersand marks the access key and is not shown.
    void setCaption(const QString& caption);

    QColor captionColour() const { return captionColour_; }
    void setCaptionColour(const QColor& colour);

    /// Changes the height in pixels; the left, top and width stay.
    void setHeight(int pixels);

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString caption_;
    QColor captionColour_;
    bool pressed_ = false;
};
