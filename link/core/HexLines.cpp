#include "link/core/HexLines.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

namespace HexLines {

std::vector<std::string> splitLines(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? content.size() : end + 1;
        if (end == std::string_view::npos)
            end = content.size();
        std::string_view line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = next;
    }
    return lines;
}

std::optional<std::vector<std::string>> readLines(const std::string& path) {
    // A directory opens as a stream on Linux and then reads as nothing, which
    // would pass for an empty file: only regular files (or links to them) count.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // A read that fails (an I/O error, as on a bad sector) throws out of the
    // stream buffer, and a file larger than memory cannot be held: either way
    // the file cannot be read.
    try {
        std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad())
            return std::nullopt;
        return splitLines(content);
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace HexLines
