#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Splitting a firmware text file into lines, the way a line-reading loop with an
/// end-of-file test sees it.
namespace HexLines {

/// Lines of a text. A line ends at LF; a CR right before the LF (or at the very
/// end of the text) is dropped, so CR LF and LF files give the same lines. A last
/// line without a newline counts; a text that ends in a newline has no empty line
/// after it. An empty text has no lines.
std::vector<std::string> splitLines(std::string_view content);

/// The lines of the file at path, read as bytes; std::nullopt when the file is
/// missing, is no regular file or cannot be read (also when a read fails part
/// way, or the file does not fit in memory).
std::optional<std::vector<std::string>> readLines(const std::string& path);

} // namespace HexLines
