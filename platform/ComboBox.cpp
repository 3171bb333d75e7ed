#include "platform/ComboBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QResizeEvent>

#include <functional>

namespace {

// The toolkit's list box, telling its holder when its list is about to open
// (by the user's click or key as well as by the program).
class PopupBox : public QComboBox {
public:
    PopupBox(ComboBox* holder, std::function<void()> aboutToShow)
        : QComboBox(holder), aboutToShow_(std::move(aboutToShow)) {}

    void showPopup() override {
        aboutToShow_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> aboutToShow_;
};

} // namespace

ComboBox::ComboBox(bool editable, QWidget* parent)
    : QWidget(parent), box_(new PopupBox(this, [this] { emit PopupAboutToShow(); })) {
    setFocusProxy(box_);
    setFocusPolicy(box_->focusPolicy());
    box_->setEditable(editable);
    if (editable) {
        box_->setInsertPolicy(QComboBox::NoInsert);
        // Typed text stays as typed: no completion from the list, and leaving
        // the box with a text that equals an item is no pick of that item (a
        // plain editable QComboBox would select it and raise Click).
        box_->setCompleter(nullptr);
        QObject::disconnect(box_->lineEdit(), &QLineEdit::editingFinished, box_, nullptr);
        connect(box_->lineEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
    }
    connect(box_, &QComboBox::activated, this, [this] {
        typed_ = false;
        emit Click();
    });
}

int ComboBox::ListIndex() const {
    return typed_ ? -1 : box_->currentIndex();
}

void ComboBox::setListIndex(int i) {
    box_->setCurrentIndex(i);
    typed_ = false;
    emit Click();
}

void ComboBox::showItem(int i) {
    box_->setCurrentIndex(i);
    typed_ = false;
}

int ComboBox::lastSelectedIndex() const {
    return box_->currentIndex();
}

QString ComboBox::Text() const {
    return box_->currentText();
}

void ComboBox::setText(const QString& text) {
    if (!box_->isEditable())
        return;
    box_->setCurrentIndex(-1);
    box_->setEditText(text);
    typed_ = true;
}

bool ComboBox::isEditable() const {
    return box_->isEditable();
}

int ComboBox::count() const {
    return box_->count();
}

QString ComboBox::itemText(int i) const {
    return box_->itemText(i);
}

QVariant ComboBox::itemData(int i) const {
    return box_->itemData(i);
}

int ComboBox::findText(const QString& text) const {
    return box_->findText(text);
}

int ComboBox::findData(const QVariant& data) const {
    return box_->findData(data);
}

void ComboBox::setItemToolTip(int i, const QString& tip) {
    box_->setItemData(i, tip, Qt::ToolTipRole);
}

QString ComboBox::itemToolTip(int i) const {
    return box_->itemData(i, Qt::ToolTipRole).toString();
}

void ComboBox::addItem(const QString& text, const QVariant& data) {
    box_->addItem(text, data);
}

void ComboBox::addItems(const QStringList& texts) {
    box_->addItems(texts);
}

void ComboBox::removeItem(int i) {
    box_->removeItem(i);
}

void ComboBox::clear() {
    box_->clear();
}

void ComboBox::showPopup() {
    box_->showPopup();
}

void ComboBox::hidePopup() {
    box_->hidePopup();
}

void ComboBox::resizeEvent(QResizeEvent* event) {
    // The held box fills the place the window gives the list box.
    box_->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}

bool ComboBox::event(QEvent* event) {
    // The tip shows where the mouse rests: on the held box.
    if (event->type() == QEvent::ToolTipChange)
        box_->setToolTip(toolTip());
    return QWidget::event(event);
}
