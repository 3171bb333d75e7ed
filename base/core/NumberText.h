#pragma once

#include <string>
#include <string_view>

// Number texts shared by the evaluation and analysis windows: reading typed
// numbers, half-even rounding, the general decimal format and hexadecimal
// register texts. Everything here is locale-independent; the decimal point is
// passed in where a text may carry the platform's separator.

/// The leading decimal number of a text: optional sign, digits, a decimal part
/// and an exponent (E or e, optional sign). Blanks, tabs and line feeds are
/// ignored anywhere in the text. A text that does not begin with a number reads
/// as 0; reading stops at the first character that does not fit ("12abc" is 12).
/// An exponent beyond the range of a double gives an infinity or 0.
/// The decimal part begins at decimalPoint, the platform's separator that the
/// windows write their numbers with, or at '.', which the design texts and the
/// catalogue use ("2.5V", "11.0592") whatever the platform: with ',' both
/// "2,5V" and "2.5V" read 2.5. Only the first separator counts ("1.5,5" is
/// 1.5); with '.' a comma ends the number as any other character does.
double Val(std::string_view text, char decimalPoint = '.');

/// Rounds to the given number of decimals (negative: to tens, hundreds, ...),
/// a half going to the even neighbour. The half is judged on the shortest
/// decimal text of x, so 2.675 rounds to 2.68 although the double nearest
/// 2.675 lies just below it.
double roundHalfEven(double x, int decimals);

/// The nearest integer, a half going to the even neighbour (0.5 -> 0, 1.5 -> 2,
/// 2.5 -> 2). NaN gives 0; values beyond the range saturate.
long long roundHalfEvenToInteger(double x);

/// The general number format: up to 15 significant digits, no trailing zeros,
/// no decimal point for a whole number, '-' for a negative number. Very large
/// or very small magnitudes use an exponent ("1E+15", "1E-05").
std::string generalNumber(double x, char decimalPoint = '.');

/// Upper-case hexadecimal without leading zeros ("0" for zero). A negative
/// number is written as its 32-bit two's complement (-1 -> "FFFFFFFF"); below
/// -2^31, where 32 bits no longer hold it, as its 64-bit two's complement.
std::string hexText(long long v);

/// The unsigned hexadecimal reading of a register text: every blank, tab and
/// line feed is removed, then hex digits are read from the start up to the
/// first character that is not one. No digit at all reads as 0. The reading is
/// not limited to any register width; it saturates at the largest unsigned
/// long long instead of wrapping.
unsigned long long unsignedHexReading(std::string_view text);

/// The value of one hexadecimal digit (either letter case), -1 for any other
/// character.
int hexDigitValue(char c);
