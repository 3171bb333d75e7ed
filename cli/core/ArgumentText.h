#pragma once

#include <string>
#include <string_view>

// Command-line words as text without losing a byte. A file name on Linux is any bytes but '/'
// and NUL; decoded as UTF-8 alone, a name that is not valid UTF-8 (made under another encoding)
// would turn into replacement characters and name another file. So each byte that is not part
// of a valid UTF-8 sequence is kept as the lone surrogate U+DC80..U+DCFF (which no valid UTF-8
// decodes to), and encoding turns those back into their bytes.

/// The UTF-16 text of a word's bytes, undecodable bytes kept as U+DC80..U+DCFF.
std::u16string decodeArgument(std::string_view bytes);

/// The bytes decodeArgument took the text from: UTF-8, with U+DC80..U+DCFF as single bytes
/// (any other lone surrogate as U+FFFD's UTF-8).
std::string encodeArgument(std::u16string_view text);
