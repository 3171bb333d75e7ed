#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QComboBox;

/// A list box that behaves as the windows expect: Click is raised when the user
/// picks an item and also when the program selects one, and in an editable box
/// typed text leaves no item selected (ListIndex -1) until one is picked.
///
/// The toolkit's list box is held inside, not inherited: its own current index
/// keeps the last item shown even under typed text, and that is not the
/// program's selection. The one index of the program's selection is ListIndex.
class ComboBox : public QWidget {
    Q_OBJECT
public:
    explicit ComboBox(bool editable, QWidget* parent = nullptr);

    /// The selected item, or -1 when none is (typed text in an editable box).
    int ListIndex() const;
    /// Selects item i (or none for -1) and raises Click.
    void setListIndex(int i);
    /// Shows item i as the selected one without raising Click: the program
    /// rebuilding its lists puts back what was selected.
    void showItem(int i);
    /// The item last selected by a pick or by the program, kept while the
    /// user types over it (-1 after setText).
    int lastSelectedIndex() const;

    QString Text() const;
    /// Editable boxes only: the text, with no item selected.
    void setText(const QString& text);
    bool isEditable() const;

    int count() const;
    QString itemText(int i) const;
    QVariant itemData(int i) const;
    int findText(const QString& text) const;
    int findData(const QVariant& data) const;
    /// The tip an item shows where the mouse rests on it in the open list.
    void setItemToolTip(int i, const QString& tip);
    QString itemToolTip(int i) const;
    void addItem(const QString& text, const QVariant& data = QVariant());
    void addItems(const QStringList& texts);
    void removeItem(int i);
    void clear();

    /// Raises PopupAboutToShow, then opens the list.
    void showPopup();
    void hidePopup();

signals:
    void Click();
    /// The list is about to open: the moment to bring its items up to date.
    void PopupAboutToShow();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QComboBox* box_;
    bool typed_ = false;
};
