/*
 * Decides which line faults hit each reply and returns the altered bytes along with delays and
 * piece sizes; it does no waiting itself, which is left to the caller. shape advances the reply
 * count that babbling tests. Garbling, inserted garbage and babble draw on one generator, so the
 * order of calls decides which random bytes each gets.
 */
#include "sim/ReplyFaults.h"

namespace {
// Keeps the fault bytes apart from the noise of the signal model, which is
// seeded with --seed itself.
constexpr unsigned long kSeedOffset = 0x9E3779B9;
// The bootloader's acknowledge: noise is never one.
constexpr std::uint8_t kAck = 0x06;
// What a USB serial adapter hands on at a time: a 64-byte packet less its two
// status bytes.
constexpr std::size_t kAdapterPiece = 62;
} // namespace

ReplyFaults::ReplyFaults(const Options& options)
    : options_(options), generator_(std::mt19937::result_type(options.seed ^ kSeedOffset)) {}

std::uint8_t ReplyFaults::randomByte() {
    return std::uint8_t(generator_() >> 24);
}

// The first rule that covers the reply wins, so the order of the list matters. The pointer refers
// into that list.
const ReplyRule* ReplyFaults::ruleFor(const std::vector<ReplyRule>& rules, long reply) {
    for (const ReplyRule& rule : rules)
        if (rule.covers(reply))
            return &rule;
    return nullptr;
}

ReplyFaults::Reply ReplyFaults::shape(std::vector<std::uint8_t> bytes, bool burst) {
    // Counted before any rule is looked up, so the first reply is number 1, and counted even when
    // no fault applies.
    const long reply = ++replies_;
    Reply r{std::move(bytes), burst, 0};
    if (ruleFor(options_.garbleReplies, reply)) {
        for (std::uint8_t& b : r.bytes) {
            std::uint8_t g = randomByte();
            // A random byte can equal the original, which would leave it ungarbled, so it is drawn
            // again.
            while (g == b)
                g = randomByte();
            b = g;
        }
    }
    if (const ReplyRule* rule = ruleFor(options_.garbageInReplies, reply)) {
        const std::vector<std::uint8_t> garbage = babble(std::size_t(rule->value));
        // Integer division sets the place: three garbage bytes in a five-byte reply go in after
        // the second, making eight.
        r.bytes.insert(r.bytes.begin() + long(r.bytes.size() / 2), garbage.begin(), garbage.end());
        r.burst = true;
    }
    if (const ReplyRule* rule = ruleFor(options_.lateReplies, reply))
        r.delay = Nanos(rule->value) * kNanosPerMs;
    // A reply named by both trickle and split rules is trickled, since there is one piece size to
    // set.
    if (const ReplyRule* rule = ruleFor(options_.trickleReplies, reply)) {
        r.pieceSize = 1;
        r.pieceGap = Nanos(rule->value) * kNanosPerMs;
    } else if (const ReplyRule* split = ruleFor(options_.splitReplies, reply)) {
        r.pieceSize = kAdapterPiece;
        r.pieceGap = Nanos(split->value) * kNanosPerMs;
    } else if (const ReplyRule* pause = ruleFor(options_.pauseReplies, reply)) {
        r.pauseAt = std::size_t(pause->at);
        r.pause = Nanos(pause->value) * kNanosPerMs;
    }
    return r;
}

bool ReplyFaults::babbling() const {
    // With babbleAfter at 3 this turns true once the third reply has been shaped; with 0 it holds
    // from the start.
    return options_.babbleAfter && replies_ >= *options_.babbleAfter;
}

std::vector<std::uint8_t> ReplyFaults::babble(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& b : bytes) {
        b = randomByte();
        while (b == kAck)
            b = randomByte();
    }
    return bytes;
}
