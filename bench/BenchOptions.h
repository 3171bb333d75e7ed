#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

/// The benchmarks' command line: `--usb-latency MS` (the board simulator's USB
/// adapter model) and whole-number options like it.
struct BenchOptions {
    /// The value of `name` given as "name VALUE" or "name=VALUE", if present; exits with
    /// code 2 and a message for a value that is not a whole number in [low, high].
    static std::optional<long> number(int argc, char** argv, const char* name, long low,
                                      long high) {
        const std::size_t length = std::strlen(name);
        for (int i = 1; i < argc; ++i) {
            const char* value = nullptr;
            if (std::strcmp(argv[i], name) == 0 && i + 1 < argc)
                value = argv[i + 1];
            else if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
                value = argv[i] + length + 1;
            else if (std::strcmp(argv[i], name) != 0)
                continue;
            char* end = nullptr;
            const long n = value ? std::strtol(value, &end, 10) : 0;
            if (!value || *value == '\0' || *end != '\0' || n < low || n > high) {
                std::fprintf(stderr, "%s needs a whole number %ld..%ld\n", name, low, high);
                std::exit(2);
            }
            return n;
        }
        return std::nullopt;
    }

    /// The simulator's --usb-latency, in milliseconds.
    static std::optional<long> usbLatency(int argc, char** argv) {
        return number(argc, argv, "--usb-latency", 1, 255);
    }
};
