#include "evaluation/RegisterField.h"

#include "evaluation/core/RegisterValidators.h"

RegisterField::RegisterField(Width width, QWidget* parent) : QLineEdit(parent), width_(width) {
    if (width_ == Width::DisplayOnly) {
        setEnabled(false);
        return;
    }
    connect(this, &QLineEdit::textChanged, this, &RegisterField::normalise);
}

void RegisterField::setDesignText(const QString& text) {
    designing_ = true;
    setText(text);
    designing_ = false;
}

unsigned RegisterField::value() const {
    return registerValue(text().toStdString());
}

void RegisterField::normalise() {
    if (designing_)
        return;
    const std::string current = text().toStdString();
    std::string valid;
    switch (width_) {
    case Width::Bits16:
        valid = Verify16bitSFR(current);
        break;
    case Width::Bits8:
        valid = Verify8bitSFR(current);
        break;
    case Width::Bits1:
        valid = Verify1bitSFR(current);
        break;
    case Width::DisplayOnly:
        return;
    }
    // Setting the text raises the change again; that pass finds it valid.
    if (valid != current) {
        setText(QString::fromStdString(valid));
        setCursorPosition(int(text().size()));
    }
}
