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

    /// The wall/wire ratio line: with the target without an adapter; through one, with what the
    /// adapter adds at most (latency ms to each of `replies` replies, named `what`) beside it.
    static void printRatio(const std::optional<long>& usbLatency, long long replies,
                           const char* what, double wall, double wire, const char* target) {
        if (!usbLatency) {
            std::printf("wall %.3f s, wire-time lower bound %.3f s, ratio %.4f (target %s)\n", wall,
                        wire, wall / wire, target);
            return;
        }
        const double added = double(replies) * double(*usbLatency) / 1000.0;
        std::printf("through a USB adapter with a %ld ms latency timer: %lld %s, each at most "
                    "%ld ms late, at most %.3f s more: ratio up to %.4f on the wire's time\n",
                    *usbLatency, replies, what, *usbLatency, added, (wire + added) / wire);
        std::printf("wall %.3f s, wire-time lower bound %.3f s, ratio %.4f (usb-latency %ld ms)\n",
                    wall, wire, wall / wire, *usbLatency);
    }
};
