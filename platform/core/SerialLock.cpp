/*
 * Builds lock file names and reads the text of such files, opening no file itself. parseLockFile
 * takes the contents from the front: each call of line cuts one line off the view and trimmed
 * strips its blanks, so the order of the calls decides which field gets which line. The helpers
 * only move views over the caller's text, while Holder gets copies.
 */
#include "platform/core/SerialLock.h"

#include <charconv>

namespace SerialLock {

namespace {

std::string_view line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view first = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return first;
}

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string lockFileName(std::string_view devicePath) {
    constexpr std::string_view kDev = "/dev/";
    if (devicePath.substr(0, kDev.size()) == kDev)
        devicePath.remove_prefix(kDev.size());
    std::string name = "LCK..";
    for (const char c : devicePath)
        name += c == '/' ? '_' : c;
    return name;
}

std::optional<Holder> parseLockFile(std::string_view contents) {
    // The ten-character form pads the PID with blanks on its left.
    const std::string_view pidText = trimmed(line(contents));
    Holder holder;
    const char* end = pidText.data() + pidText.size();
    const auto [stop, error] = std::from_chars(pidText.data(), end, holder.pid);
    // "12 34" stops at the inner blank and gives none, as does a number too large for long long.
    if (pidText.empty() || error != std::errc{} || stop != end || holder.pid <= 0)
        return std::nullopt;
    holder.program = std::string(trimmed(line(contents)));
    holder.host = std::string(trimmed(line(contents)));
    return holder;
}

} // namespace SerialLock
