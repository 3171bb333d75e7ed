#pragma once

#include "platform/ComboBox.h"

#include <QComboBox>
#include <QLineEdit>

/// What the user's pick of an item in a drop-down list does: the toolkit's
/// box held inside shows the item and reports it activated.
inline void userPick(ComboBox& box, int index) {
    QComboBox* inner = box.findChild<QComboBox*>();
    inner->setCurrentIndex(index);
    emit inner->activated(index);
}

/// The field the user types into in an editable drop-down list.
inline QLineEdit* typingField(ComboBox& box) {
    return box.findChild<QComboBox*>()->lineEdit();
}
