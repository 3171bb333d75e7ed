#pragma once

#include <QComboBox>

/// A list box that behaves as the windows expect: Click is raised when the user
/// picks an item and also when the program selects one, and in an editable box
/// typed text leaves no item selected (ListIndex -1) until one is picked.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(bool editable, QWidget* parent = nullptr);

    int ListIndex() const;
    /// Selects item i (or none for -1) and raises Click.
    void setListIndex(int i);
    QString Text() const;
    /// Editable boxes only: the text, with no item selected.
    void setText(const QString& text);

    /// Raises PopupAboutToShow, then opens the list.
    void showPopup() override;

signals:
    void Click();
    /// The list is about to open: the moment to bring its items up to date.
    void PopupAboutToShow();

private:
    bool typed_ = false;
};
