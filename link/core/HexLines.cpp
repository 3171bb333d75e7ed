#include "link/core/HexLines.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

namespace HexLines {

bool LineReader::next(std::string_view& line) {
    if (pos_ >= text_.size())
        return false;
    std::size_t end = text_.find('\n', pos_);
    const std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
    if (end == std::string_view::npos)
        end = text_.size();
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    pos_ = next;
    return true;
}

std::vector<std::string> splitLines(std::string_view content) {
    std::vector<std::string> lines;
    LineReader reader(content);
    for (std::string_view line; reader.next(line);)
        lines.emplace_back(line);
    return lines;
}

FileText readFile(const std::string& path, std::uintmax_t maxBytes) {
    // A directory opens as a stream on Linux and then reads as nothing, which
    // would pass for an empty file, and a named pipe would wait for a writer:
    // only regular files (or links to them) count.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return {};
    if (size > maxBytes)
        return {ReadStatus::TooBig, {}};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // A read that fails (an I/O error, as on a bad sector) sets the stream
    // bad. The file may have grown since its size was taken: reading stops
    // one chunk past the limit at the latest.
    try {
        FileText file{ReadStatus::Read, {}};
        file.text.reserve(static_cast<std::size_t>(size));
        char chunk[64 * 1024];
        while (in) {
            in.read(chunk, sizeof chunk);
            const auto got = static_cast<std::size_t>(in.gcount());
            if (file.text.size() + got > maxBytes)
                return {ReadStatus::TooBig, {}};
            file.text.append(chunk, got);
        }
        if (in.bad())
            return {};
        return file;
    } catch (const std::ios_base::failure&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::optional<std::vector<std::string>> readLines(const std::string& path) {
    const FileText file = readFile(path);
    if (file.status != ReadStatus::Read)
        return std::nullopt;
    return splitLines(file.text);
}

} // namespace HexLines
