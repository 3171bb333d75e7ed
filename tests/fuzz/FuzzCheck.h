#pragma once

// What every fuzz target shares: a check that names the broken promise before
// it stops the run (libFuzzer then keeps the input as a crash file), and a
// reader that takes header fields off the front of an input so that the rest
// stays plain text or bytes, as the seed files hold them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_REQUIRE(condition)                                                                    \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);           \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

class FuzzReader {
public:
    FuzzReader(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    /// The next byte, 0 once the input is used up.
    std::uint8_t byte() {
        if (rest_.empty())
            return 0;
        const auto b = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    /// The next n bytes as a little-endian unsigned number.
    std::uint64_t number(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= std::uint64_t{byte()} << (8 * i);
        return v;
    }
    /// Up to n characters.
    std::string_view text(std::size_t n) {
        const std::string_view t = rest_.substr(0, n);
        rest_.remove_prefix(t.size());
        return t;
    }
    std::string_view rest() const { return rest_; }
    bool empty() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

/// A figure text the program shows must never spell out a non-finite number.
inline bool finiteText(std::string_view t) {
    for (const std::string_view bad : {"nan", "NaN", "inf", "Inf", "INF", "NAN"})
        if (t.find(bad) != std::string_view::npos)
            return false;
    return true;
}
