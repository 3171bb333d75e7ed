#include "platform/ComboBox.h"

#include <QLineEdit>

ComboBox::ComboBox(bool editable, QWidget* parent) : QComboBox(parent) {
    setEditable(editable);
    if (editable) {
        setInsertPolicy(QComboBox::NoInsert);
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
