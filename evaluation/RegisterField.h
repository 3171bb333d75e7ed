#pragma once

#include <QLineEdit>
#include <QString>

/// A one-line field in which the user types a special function register of
/// the chip as hexadecimal text (3F, FF00, 1). Used by both evaluation windows.
///
/// Every change of the text, typed or set by the program, passes through the
/// validator of the field's width (Verify16bitSFR, Verify8bitSFR or
/// Verify1bitSFR), so the field always holds a value within its register:
/// upper case, no leading zeros, "0" for zero. When the text is replaced the
/// cursor goes to its end, where the user goes on typing. The design text
/// (00, 0000) is shown as it is until the first change.
///
/// A display-only field has no validator and is disabled: it shows a value
/// that the user cannot change.
class RegisterField : public QLineEdit {
    Q_OBJECT
public:
    enum class Width { DisplayOnly, Bits1, Bits8, Bits16 };

    explicit RegisterField(Width width, QWidget* parent = nullptr);

    Width registerWidth() const { return width_; }

    /// Sets the text without normalising it, as the window's design shows it.
    void setDesignText(const QString& text);

    /// The unsigned hexadecimal reading of the text (registerValue).
    unsigned value() const;

private:
    void normalise();

    Width width_;
    bool designing_ = false;
};
