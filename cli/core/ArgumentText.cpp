/*
 * Converts command-line bytes to UTF-16 and back without losing a byte. A byte that fits no valid
 * UTF-8 sequence becomes a lone low surrogate, 0xDC00 plus the byte, which valid UTF-8 cannot
 * produce, so encoding can tell it apart and restore the byte. Both directions rely on this
 * mapping and must change together.
 */
#include "cli/core/ArgumentText.h"

namespace {

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of `s` and its code point; 0 when the
// bytes there are no valid sequence (overlong forms, surrogates, beyond U+10FFFF, cut short).
std::size_t sequence(std::string_view s, char32_t& point) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) {
        point = c;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0; // overlong below
        if (c == 0xED)
            high = 0x9F; // U+D800..U+DFFF are no characters
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        if (c == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // The size test comes first so that b(1) is not read past the end. The narrowed bounds apply
    // to the second byte alone: E0 80 80 is refused here because 80 is below A0.
    if (s.size() < length || b(1) < low || b(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!continuation(b(i)))
            return 0;
    // The lead byte gives its payload bits and each further byte adds six: C3 A9 gives 3, then 3
    // << 6 | 0x29 = U+00E9.
    point = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t i = 1; i < length; ++i)
        point = (point << 6) | (b(i) & 0x3F);
    return length;
}

void appendUtf8(std::string& out, char32_t p) {
    if (p < 0x80) {
        out += char(p);
    } else if (p < 0x800) {
        out += char(0xC0 | (p >> 6));
        out += char(0x80 | (p & 0x3F));
    } else if (p < 0x10000) {
        out += char(0xE0 | (p >> 12));
        out += char(0x80 | ((p >> 6) & 0x3F));
        out += char(0x80 | (p & 0x3F));
    } else {
        out += char(0xF0 | (p >> 18));
        out += char(0x80 | ((p >> 12) & 0x3F));
        out += char(0x80 | ((p >> 6) & 0x3F));
        out += char(0x80 | (p & 0x3F));
    }
}

} // namespace

std::u16string decodeArgument(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t point = 0;
        const std::size_t length = sequence(bytes, point);
        if (length == 0) {
            // Bytes below 0x80 are valid alone, so these units lie in U+DC80 to U+DCFF. Only one
            // byte is dropped, so the next can start its own sequence: E2 41 becomes U+DCE2, then
            // A.
            out += char16_t(0xDC00 + static_cast<unsigned char>(bytes.front()));
            bytes.remove_prefix(1);
            continue;
        }
        if (point >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            point -= 0x10000;
            out += char16_t(0xD800 + (point >> 10));
            out += char16_t(0xDC00 + (point & 0x3FF));
        } else {
            out += char16_t(point);
        }
        bytes.remove_prefix(length);
    }
    return out;
}

std::string encodeArgument(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // Pairs are tested first, since the low half of a real character may lie in DC80 to DCFF
        // and would otherwise be written as a raw byte.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += char(u - 0xDC00);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}
