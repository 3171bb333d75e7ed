#include "base/core/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

bool isIgnoredBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Walks a text while skipping the blanks that Val() ignores.
class BlankSkippingCursor {
public:
    explicit BlankSkippingCursor(std::string_view text) : text_(text) { skip(); }
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    void advance() {
        ++pos_;
        skip();
    }
    std::size_t position() const { return pos_; }
    void rewind(std::size_t pos) { pos_ = pos; }

private:
    void skip() {
        while (pos_ < text_.size() && isIgnoredBlank(text_[pos_]))
            ++pos_;
    }
    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

double Val(std::string_view text, char decimalPoint) {
    BlankSkippingCursor in(text);
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.advance();
    }

    // The number is rebuilt without blanks in the form from_chars reads, with
    // '.' as its decimal point whatever the caller's separator is.
    std::string number;
    // Position of the first non-zero digit relative to the decimal point
    // (123.4 -> 3, 0.001 -> -2): decides overflow against underflow.
    long long magnitude = 0;
    bool seenNonZero = false;
    bool inFraction = false;
    long long integerDigits = 0;
    long long leadingFractionZeros = 0;
    for (;;) {
        const char c = in.peek();
        if (isDigit(c)) {
            number += c;
            if (!seenNonZero && c != '0') {
                seenNonZero = true;
                magnitude = inFraction ? -leadingFractionZeros : 0;
            }
            if (!inFraction && seenNonZero)
                ++integerDigits;
            if (inFraction && !seenNonZero)
                ++leadingFractionZeros;
            in.advance();
        } else if ((c == decimalPoint || c == '.') && !inFraction) {
            number += '.';
            inFraction = true;
            in.advance();
        } else {
            break;
        }
    }
    // No digit at all, or only zeros.
    if (!seenNonZero)
        return 0.0;
    if (integerDigits > 0)
        magnitude = integerDigits;

    // Exponent: only taken when at least one digit follows E and its sign.
    long long exponent = 0;
    if (in.peek() == 'E' || in.peek() == 'e') {
        const std::size_t beforeExponent = in.position();
        in.advance();
        bool exponentNegative = false;
        if (in.peek() == '+' || in.peek() == '-') {
            exponentNegative = in.peek() == '-';
            in.advance();
        }
        bool anyDigit = false;
        while (isDigit(in.peek())) {
            anyDigit = true;
            // Anything beyond this is out of range of a double in any case.
            if (exponent < 1'000'000)
                exponent = exponent * 10 + (in.peek() - '0');
            in.advance();
        }
        if (anyDigit)
            exponent = exponentNegative ? -exponent : exponent;
        else
            in.rewind(beforeExponent);
    }
    number += 'e';
    number += std::to_string(exponent);

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range)
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

double roundHalfEven(double x, int decimals) {
    if (!std::isfinite(x) || x == 0.0)
        return x;

    // To a whole number the binary value can be judged directly: below 2^52
    // every k + 0.5 is a double, so no other double has "k.5" as its shortest
    // text, and the answer is the one the digits give, without making them.
    // Counts and sample numbers round here, some of them in loops.
    if (decimals == 0 && std::fabs(x) < 4503599627370496.0) {
        const double down = std::floor(x);
        const double fraction = x - down;
        if (fraction != 0.5)
            return fraction < 0.5 ? down : down + 1.0;
        return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
    }

    // The shortest text that reads back as x, in scientific form: its digits
    // are the decimal number the user sees, so a half is judged on them and not
    // on the binary expansion (6.1475 is stored as 6.14749999...).
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, ePos))
        if (isDigit(c))
            digits += c;
    int exponent = 0;
    std::string_view expText = text.substr(ePos + 1);
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    // x = 0.<digits> * 10^(exponent + 1); keep the digits down to 10^-decimals.
    const long long keep = static_cast<long long>(exponent) + 1 + decimals;
    if (keep >= static_cast<long long>(digits.size()))
        return x;
    std::string kept;
    bool roundUp = false;
    if (keep >= 0) {
        kept = digits.substr(0, static_cast<std::size_t>(keep));
        const char next = digits[static_cast<std::size_t>(keep)];
        const bool restNonZero =
            digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
        const bool lastOdd = !kept.empty() && ((kept.back() - '0') % 2 == 1);
        roundUp = next > '5' || (next == '5' && (restNonZero || lastOdd));
    }
    if (kept.empty())
        kept.push_back('0');
    if (roundUp) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') {
            kept[i - 1] = '0';
            --i;
        }
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }

    // <kept> * 10^-decimals, read back as the nearest double.
    const std::string rounded = kept + "e" + std::to_string(-static_cast<long long>(decimals));
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(rounded.data(), rounded.data() + rounded.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    if (value == 0.0)
        return 0.0;
    return x < 0 ? -value : value;
}

long long roundHalfEvenToInteger(double x) {
    if (std::isnan(x))
        return 0;
    const double r = roundHalfEven(x, 0);
    // 2^63 is exactly representable; every double below it converts safely.
    constexpr double limit = 9223372036854775808.0;
    if (r >= limit)
        return LLONG_MAX;
    if (r < -limit)
        return LLONG_MIN;
    return static_cast<long long>(r);
}

std::string generalNumber(double x, char decimalPoint) {
    if (std::isnan(x))
        return "NaN";
    if (std::isinf(x))
        return x < 0 ? "-Infinity" : "Infinity";
    if (x == 0.0)
        return "0"; // also for -0

    // The 15 digits are rounded from the exact binary value of x, as printf's
    // %.15g does: 1000 / 38.147 is 26.21438120953154893... and shows as
    // 26.2143812095315, although its shortest text ends in ...53155.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
    std::string text(buf, static_cast<std::size_t>(res.ptr - buf));
    for (char& c : text) {
        if (c == '.')
            c = decimalPoint;
        else if (c == 'e')
            c = 'E';
    }
    return text;
}

std::string hexText(long long v) {
    unsigned long long u = 0;
    if (v >= 0)
        u = static_cast<unsigned long long>(v);
    else if (v >= INT32_MIN)
        u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    else
        u = static_cast<unsigned long long>(v);

    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, u, 16);
    std::string text(buf, static_cast<std::size_t>(res.ptr - buf));
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

unsigned long long unsignedHexReading(std::string_view text) {
    constexpr unsigned long long maxValue = std::numeric_limits<unsigned long long>::max();
    unsigned long long value = 0;
    for (char c : text) {
        if (isIgnoredBlank(c))
            continue;
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        if (value > (maxValue >> 4))
            value = maxValue;
        else
            value = (value << 4) | static_cast<unsigned>(digit);
    }
    return value;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
