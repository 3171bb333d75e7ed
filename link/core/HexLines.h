#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Reading a firmware text file, and its lines the way a line-reading loop with
/// an end-of-file test sees them.
namespace HexLines {

/// Far more than any image for these chips (8 KB of code is about 23 KB of
/// HEX text): a larger file is refused as too big without being read.
inline constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{16} << 20;

/// The lines of a text one at a time, without copying them. A line ends at LF;
/// a CR right before the LF (or at the very end of the text) is dropped, so CR
/// LF and LF files give the same lines. A last line without a newline counts; a
/// text that ends in a newline has no empty line after it. An empty text has no
/// lines. The text must outlive the reader and the lines it gives.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    /// The next line; false after the last one.
    bool next(std::string_view& line);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

/// All lines of a text (see LineReader).
std::vector<std::string> splitLines(std::string_view content);

enum class ReadStatus {
    Read,
    Unreadable, ///< missing, no regular file, or its reading failed part way
    TooBig,     ///< larger than the limit (also one that grew past it while read)
};

/// A file's bytes as read in one go.
struct FileText {
    ReadStatus status = ReadStatus::Unreadable;
    std::string text; ///< empty unless status is Read
};

/// Reads the file at path as bytes. Its size is looked at first, so a file over
/// maxBytes costs no memory; what is read never exceeds maxBytes.
FileText readFile(const std::string& path, std::uintmax_t maxBytes = kMaxFileBytes);

/// The lines of the file at path; std::nullopt unless readFile reads it.
std::optional<std::vector<std::string>> readLines(const std::string& path);

} // namespace HexLines
