#include "cli/core/ArgumentText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Valid UTF-8 decodes as text; every other byte is kept as U+DC80..U+DCFF and comes back as
// itself, so any file name survives the trip through text.
TEST(ArgumentText, EveryByteStringComesBackAsItWas) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"ASCII", "run-1.csv", u"run-1.csv"},
        {"UTF-8", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x88",
         u"\u00e9t\u00e9 \u20ac \U0001F4C8"},
        {"Latin-1", "\xe9t\xe9", u"\xdce9t\xdce9"},
        {"a lone continuation byte", "a\x80z", u"a\xdc80z"},
        {"a sequence cut short", "\xe2\x82", u"\xdce2\xdc82"},
        {"an overlong slash", "\xc0\xaf", u"\xdcc0\xdcaf"},
        {"an overlong three-byte form", "\xe0\x80\xaf", u"\xdce0\xdc80\xdcaf"},
        {"an encoded surrogate", "\xed\xa0\x80", u"\xdced\xdca0\xdc80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"},
        {"0xFF and 0xFE", "\xff\xfe", u"\xdcff\xdcfe"},
        {"the last character", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeArgument(c.bytes), c.text);
        EXPECT_EQ(encodeArgument(c.text), c.bytes);
    }
    // Every byte value alone, and every pair.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const std::string bytes{char(a), char(b)};
            ASSERT_EQ(encodeArgument(decodeArgument(bytes)), bytes) << a << " " << b;
        }
    // A lone surrogate that no decoding makes is written as U+FFFD.
    EXPECT_EQ(encodeArgument(u"\xd800x"), "\xef\xbf\xbdx");
}

} // namespace
