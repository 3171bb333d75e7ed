// The simulator's USB serial adapter on a clock of the test's own: pieces of at
// most 62 bytes, each passed on when full or when the latency timer, counted
// from its first byte, runs out.
#include "sim/UsbAdapter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr Nanos kMs = 1'000'000;
// Ten bits a byte.
constexpr Nanos kByteAt9600 = 10 * 1'000'000'000LL / 9600;
constexpr Nanos kByteAt57600 = 10 * 1'000'000'000LL / 57600;

struct Piece {
    Nanos at;
    std::size_t bytes;
    bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Piece& p) {
    return os << p.bytes << " bytes at " << p.at << " ns";
}

// Feeds bytes arriving at the given times, and takes what the adapter passes
// on at each moment it names, as the simulator's loop does.
std::vector<Piece> pieces(Nanos latency, const std::vector<Nanos>& arrivals) {
    UsbAdapter adapter(latency);
    std::vector<Piece> out;
    std::size_t next = 0;
    std::uint8_t value = 0;
    std::vector<std::uint8_t> seen;
    while (next < arrivals.size() || adapter.holding()) {
        const auto due = adapter.nextDue();
        if (next < arrivals.size() && (!due || arrivals[next] <= *due)) {
            adapter.arrived(value++, arrivals[next++]);
            continue;
        }
        // Nothing is passed on before its moment.
        EXPECT_TRUE(adapter.takeDue(*due - 1).empty());
        const std::vector<std::uint8_t> bytes = adapter.takeDue(*due);
        EXPECT_FALSE(bytes.empty());
        seen.insert(seen.end(), bytes.begin(), bytes.end());
        out.push_back({*due, bytes.size()});
    }
    // Every byte once, in order.
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], std::uint8_t(i));
    EXPECT_EQ(seen.size(), arrivals.size());
    return out;
}

std::vector<Nanos> paced(std::size_t count, Nanos first, Nanos step) {
    std::vector<Nanos> at;
    for (std::size_t i = 0; i < count; ++i)
        at.push_back(first + Nanos(i) * step);
    return at;
}

TEST(UsbAdapter, OneByteWaitsForTheTimer) {
    EXPECT_EQ(pieces(16 * kMs, {5 * kMs}), std::vector<Piece>({{21 * kMs, 1}}));
    EXPECT_EQ(pieces(1 * kMs, {5 * kMs}), std::vector<Piece>({{6 * kMs, 1}}));
}

// A SAR block at 57600 baud: eight full pieces as their 62nd byte comes, the
// last four bytes a timer's length after the first of them.
TEST(UsbAdapter, ABlockComesInFullPiecesAndATimedRest) {
    const std::vector<Nanos> at = paced(500, 0, kByteAt57600);
    std::vector<Piece> expected;
    for (std::size_t k = 1; k <= 8; ++k)
        expected.push_back({at[k * 62 - 1], 62});
    expected.push_back({at[496] + 16 * kMs, 4});
    EXPECT_EQ(pieces(16 * kMs, at), expected);
}

// At 9600 baud a byte takes 1.04 ms: a timer of 16 ms passes on what came
// within 16 ms of a piece's first byte, and the next byte starts a new piece.
TEST(UsbAdapter, SlowBytesFillPiecesByTheTimer) {
    const std::vector<Nanos> at = paced(25, 0, kByteAt9600);
    // Bytes 0..15 come by 15.6 ms; byte 16 at 16.7 ms starts the second piece.
    EXPECT_EQ(pieces(16 * kMs, at), std::vector<Piece>({{16 * kMs, 16}, {at[16] + 16 * kMs, 9}}));
}

// A byte that comes just as the timer runs out still goes with its piece; one
// that comes a moment later starts the next.
TEST(UsbAdapter, TheTimersEndIsTheEdgeOfAPiece) {
    EXPECT_EQ(pieces(16 * kMs, {0, 16 * kMs}), std::vector<Piece>({{16 * kMs, 2}}));
    EXPECT_EQ(pieces(16 * kMs, {0, 16 * kMs + 1}),
              std::vector<Piece>({{16 * kMs, 1}, {32 * kMs + 1, 1}}));
}

// Bytes that come all at once (a burst): two full pieces of 62 go on at once,
// the six bytes after them when their timer runs out.
TEST(UsbAdapter, ABurstPassesItsFullPiecesAtOnceAndTheRestByTheTimer) {
    const std::vector<Nanos> at(130, 3 * kMs);
    EXPECT_EQ(pieces(16 * kMs, at), std::vector<Piece>({{3 * kMs, 124}, {19 * kMs, 6}}));
}

} // namespace
