#include "platform/ComboBox.h"

#include <QLineEdit>

ComboBox::ComboBox(bool editable, QWidget* parent) : QComboBox(parent) {
    setEditable(editable);
    if (editable) {
        setInsertPolicy(QComboBox::NoInsert);
        // Typed text stays as typed: no completion from the list, and leaving
        // the box with a text that equals an item is no pick of that item (a
        // plain editable QComboBox would select it and raise Click).
        setCompleter(nullptr);
        QObject::disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
    }
    connect(this, &QComboBox::activated, this, [this] {
        typed_ = false;
        emit Click();
    });
}

int ComboBox::ListIndex() const {
    return typed_ ? -1 : currentIndex();
}

void ComboBox::setListIndex(int i) {
    setCurrentIndex(i);
    typed_ = false;
    emit Click();
}

QString ComboBox::Text() const {
    return currentText();
}

void ComboBox::setText(const QString& text) {
    if (!isEditable())
        return;
    setCurrentIndex(-1);
    setEditText(text);
    typed_ = true;
}

void ComboBox::showPopup() {
    emit PopupAboutToShow();
    QComboBox::showPopup();
}
