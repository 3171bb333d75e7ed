#include "link/core/BootSteps.h"

#include "link/core/BootPackets.h"

#include <algorithm>
#include <cstdio>

namespace BootSteps {

namespace {

constexpr unsigned char kRefusal = 0x07;
// Bytes of an answer quoted in the message; a flood is cut there.
constexpr std::size_t kQuotedBytes = 8;

// Two bytes 15 and 0A become "15 0A"; of ten bytes the first eight are shown, followed by " ...".
std::string hexBytes(std::string_view bytes) {
    std::string text;
    const std::size_t shown = std::min(bytes.size(), kQuotedBytes);
    for (std::size_t i = 0; i < shown; ++i) {
        char pair[4];
        // The cast keeps a byte such as 86 hex from being sign-extended where char is signed,
        // which would print more than the two digits pair has room for.
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(bytes[i]));
        if (!text.empty())
            text += ' ';
        text += pair;
    }
    if (bytes.size() > shown)
        text += " ...";
    return text;
}

StepResult answered(Step step, Cause cause, std::string_view received) {
    // The count is the full number received, even when the quoted text was cut.
    return {step, cause, hexBytes(received), received.size()};
}

std::string bytesText(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

} // namespace

StepResult judgeReply(Step step, bool inTime, std::string_view received, std::size_t expectedLength,
                      bool portOpen, std::string_view lostReason) {
    if (inTime && !received.empty()) {
        if (step == Step::Identify) {
            if (BootPackets::isIdentification(received))
                return {step, Cause::None, {}, received.size()};
            // 25 bytes of babble or a garbled reply: no chip's name. Shown
            // whole, unprintable bytes as \xNN.
            return {step, Cause::UnexpectedBytes, printableText(received), received.size()};
        }
        const auto byte = static_cast<std::uint8_t>(received[0]);
        if (BootPackets::isAcknowledge(byte))
            return {step, Cause::None, {}, received.size()};
        return answered(step, byte == kRefusal ? Cause::Refused : Cause::UnexpectedBytes, received);
    }
    if (!portOpen)
        return {step, Cause::PortClosed, std::string(lostReason), received.size()};
    if (received.size() > expectedLength)
        return answered(step, Cause::UnexpectedBytes, received);
    return answered(step, Cause::NoAnswer, received);
}

StepResult sendFailure(Step step, bool portStillOpen, std::string_view reason) {
    return {step, portStillOpen ? Cause::WriteRefused : Cause::PortClosed, std::string(reason), 0};
}

std::string causeText(const StepResult& result) {
    const std::string& detail = result.detail;
    const std::size_t expected = result.step == Step::Identify
                                     ? std::size_t(BootPackets::kIdentifyReplyLength)
                                     : std::size_t(BootPackets::kAcknowledgeReplyLength);
    const std::string within = "within " + std::to_string(BootPackets::kReplyTimeoutMs) + " ms";
    switch (result.cause) {
    case Cause::None:
        return {};
    case Cause::PortClosed:
        return detail.empty() ? "The serial port was closed."
                              : "The connection to the board was lost (" + detail + ").";
    case Cause::WriteRefused:
        return detail.empty() ? "The system refused to send the command."
                              : "The system refused to send the command (" + detail + ").";
    case Cause::NoAnswer:
        if (result.received == 0)
            return "The board did not answer " + within + ".";
        if (result.received >= expected)
            return "The board's answer came too late (after " +
                   std::to_string(BootPackets::kReplyTimeoutMs) + " ms).";
        return "The board sent only " + std::to_string(result.received) + " of the " +
               bytesText(expected) + " of its answer " + within + " (" + detail + ").";
    case Cause::Refused:
        return "The chip refused the command (it answered 07).";
    case Cause::UnexpectedBytes:
        if (result.step == Step::Identify && result.received == expected)
            return "The board's " + bytesText(expected) + " are no identification (\"" + detail +
                   "\"): a chip sends printable characters before its line end.";
        if (result.received == expected)
            return "The board answered " + detail + " where 06 was expected.";
        return "The board sent " + bytesText(result.received) + " where its answer has " +
               std::to_string(expected) + " (" + detail + ").";
    }
    return {};
}

// Makes bytes fit to show: printable ASCII is copied and any other byte becomes a four-character
// escape, so 41 0D gives A\x0D. A backslash is printable and is copied unchanged.
std::string printableText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7E) {
            text += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

} // namespace BootSteps
