// What a bootloader step's end is taken for, and the line the window shows
// for it.
#include "link/core/BootSteps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using BootSteps::Cause;
using BootSteps::Step;

// One row of the judgeReply table: the first members are its arguments, while cause and text are
// what must come back. An empty text goes with Cause::None, because a step that succeeded has
// nothing to explain.
struct ReplyCase {
    const char* name;
    Step step;
    bool inTime;
    std::string received;
    bool portOpen;
    std::string lostReason;
    Cause cause;
    std::string text; // the second line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReplyCase. Without it a failing row would be printed as raw bytes of the struct instead of its
// name.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

std::string repeated(const std::string& text, int n) {
    std::string all;
    for (int i = 0; i < n; ++i)
        all += text;
    return all;
}

const std::string kIdentifyReply = "RKT70C2 BLV21 [MOTHSIM]\r\n";

class JudgeReply : public testing::TestWithParam<ReplyCase> {};

TEST_P(JudgeReply, TellsTheCauseInPlainWords) {
    const ReplyCase& c = GetParam();
    // Identify expects 25 bytes; the other steps are answered by a single byte.
    const std::size_t length = c.step == Step::Identify ? 25 : 1;
    const auto result =
        BootSteps::judgeReply(c.step, c.inTime, c.received, length, c.portOpen, c.lostReason);
    EXPECT_EQ(result.step, c.step);
    EXPECT_EQ(result.cause, c.cause);
    // A result converts to true for Cause::None alone, so callers may test it like a success flag.
    EXPECT_EQ(bool(result), c.cause == Cause::None);
    EXPECT_EQ(BootSteps::causeText(result), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, JudgeReply,
    testing::Values(
        ReplyCase{"IdentifyAnswered", Step::Identify, true, kIdentifyReply, true, "", Cause::None,
                  ""},
        // An identification is printable ASCII up to its line end; anything
        // else in 25 bytes is babble or a garbled reply, shown as it came.
        ReplyCase{"IdentifyWithoutLineEnd", Step::Identify, true, "RKT70C2 BLV21 ADC-MCU-1234",
                  true, "", Cause::None, ""},
        ReplyCase{"IdentifyOfNoise", Step::Identify, true, std::string(25, '\xFF'), true, "",
                  Cause::UnexpectedBytes,
                  "The board's 25 bytes are no identification (\"" + repeated("\\xFF", 25) +
                      "\"): a chip sends printable characters before its line end."},
        ReplyCase{"IdentifyWithAHighByte", Step::Identify, true, "RKT70\xEAt BLV0C ADC-MCU  \r\n",
                  true, "", Cause::UnexpectedBytes,
                  "The board's 25 bytes are no identification (\"RKT70\\xEAt BLV0C ADC-MCU  "
                  "\\x0D\\x0A\"): a chip sends printable characters before its line end."},
        // A line end is only at the end: one inside the device identification is not.
        ReplyCase{"IdentifyWithALineEndInside", Step::Identify, true,
                  "RKT70C2\r\n" + std::string(16, '\n'), true, "", Cause::UnexpectedBytes,
                  "The board's 25 bytes are no identification (\"RKT70C2\\x0D" +
                      repeated("\\x0A", 17) +
                      "\"): a chip sends printable characters before its line end."},
        ReplyCase{"IdentifyWithATabInside", Step::Identify, true, "RKT70C2\tBLV21 ADC-MCU  \r\n",
                  true, "", Cause::UnexpectedBytes,
                  "The board's 25 bytes are no identification (\"RKT70C2\\x09BLV21 ADC-MCU  "
                  "\\x0D\\x0A\"): a chip sends printable characters before its line end."},
        ReplyCase{"Acknowledged", Step::Erase, true, "\x06", true, "", Cause::None, ""},
        // A complete reply counts although the device went away after it.
        ReplyCase{"AcknowledgedThenGone", Step::Run, true, "\x06", false, "No such device",
                  Cause::None, ""},
        ReplyCase{"Refused", Step::Erase, true, "\x07", true, "", Cause::Refused,
                  "The chip refused the command (it answered 07)."},
        ReplyCase{"OtherByte", Step::Write, true, "\x15", true, "", Cause::UnexpectedBytes,
                  "The board answered 15 where 06 was expected."},
        // Only the first byte of what was read is judged.
        ReplyCase{"AcknowledgeFirstOfMore", Step::Write, true, "\x06\x07", true, "", Cause::None,
                  ""},
        ReplyCase{"Silent", Step::Identify, false, "", true, "", Cause::NoAnswer,
                  "The board did not answer within 500 ms."},
        ReplyCase{"OneShort", Step::Identify, false, kIdentifyReply.substr(0, 24), true, "",
                  Cause::NoAnswer,
                  "The board sent only 24 of the 25 bytes of its answer within 500 ms (52 4B 54 "
                  "37 30 43 32 20 ...)."},
        ReplyCase{"OneTooMany", Step::Identify, false, kIdentifyReply + "!", true, "",
                  Cause::UnexpectedBytes,
                  "The board sent 26 bytes where its answer has 25 (52 4B 54 37 30 43 32 20 ...)."},
        ReplyCase{"TwoBytesForOne", Step::Run, false, "\x06\x06", true, "", Cause::UnexpectedBytes,
                  "The board sent 2 bytes where its answer has 1 (06 06)."},
        // An exact count that came after the time-out is no answer in time.
        ReplyCase{"ExactButLate", Step::Erase, false, "\x06", true, "", Cause::NoAnswer,
                  "The board's answer came too late (after 500 ms)."},
        ReplyCase{"GoneWithHalfAReply", Step::Identify, false, "RKT70", false, "Input/output error",
                  Cause::PortClosed, "The connection to the board was lost (Input/output error)."},
        ReplyCase{"ClosedWithoutReason", Step::Write, false, "", false, "", Cause::PortClosed,
                  "The serial port was closed."}),
    [](const auto& info) { return std::string(info.param.name); });

// The portOpen argument alone picks the cause here: the step is the same in both calls, and the
// system's reason is only quoted in brackets.
TEST(SendFailure, AnOpenPortThatTakesNothingIsTheSystemsRefusal) {
    const auto refused =
        BootSteps::sendFailure(Step::Erase, true, "Resource temporarily unavailable");
    EXPECT_EQ(refused.cause, Cause::WriteRefused);
    EXPECT_EQ(BootSteps::causeText(refused),
              "The system refused to send the command (Resource temporarily unavailable).");
    const auto closed = BootSteps::sendFailure(Step::Erase, false, "No such device");
    EXPECT_EQ(closed.cause, Cause::PortClosed);
    EXPECT_EQ(BootSteps::causeText(closed),
              "The connection to the board was lost (No such device).");
}

// The bytes are kept in a std::string because they may contain a zero byte, which would end a
// plain C string.
struct PrintableCase {
    const char* name;
    std::string bytes;
    std::string text;
};

void PrintTo(const PrintableCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintableText : public testing::TestWithParam<PrintableCase> {};

// Bytes from 20 to 7E hex stay as they are; others become a backslash, an x and two upper-case hex
// digits, so a tab turns into the four characters \x09.
TEST_P(PrintableText, WritesEveryByteThatIsNoPrintableAsciiAsItsCode) {
    EXPECT_EQ(BootSteps::printableText(GetParam().bytes), GetParam().text);
}

// ControlBytes gives its length of 5 explicitly, as the literal starts with a zero byte and would
// otherwise make an empty string. The rows sit on both edges of the printable range: 1F and 7F are
// escaped, space and tilde are not.
INSTANTIATE_TEST_SUITE_P(Bytes, PrintableText,
                         testing::Values(PrintableCase{"Ascii", "RKT70C2 3.1", "RKT70C2 3.1"},
                                         PrintableCase{"FirstAndLastPrintable", " ~", " ~"},
                                         PrintableCase{"ControlBytes",
                                                       std::string("\0\t\r\n\x1F", 5),
                                                       "\\x00\\x09\\x0D\\x0A\\x1F"},
                                         PrintableCase{"DeleteAndHighBytes", "\x7F\x80\xC3\xA9\xFF",
                                                       "\\x7F\\x80\\xC3\\xA9\\xFF"},
                                         PrintableCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
