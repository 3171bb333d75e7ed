// The session driver on the real serial control, against the far end of a
// pseudo-terminal: bytes reach the session, its requests reach the line in
// order, and the timer is left as every wait must leave it.

#include "platform/SerialControl.h"
#include "platform/SerialLine.h"
#include "platform/SessionDriver.h"
#include "platform/Timer.h"
#include "platform/core/Session.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The board's end of a pseudo-terminal, raw.
class FarEnd {
public:
    FarEnd() {
        fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        grantpt(fd_);
        unlockpt(fd_);
        termios tio{};
        tcgetattr(fd_, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd_, TCSANOW, &tio);
        path_ = QString::fromLocal8Bit(ptsname(fd_));
    }
    ~FarEnd() { ::close(fd_); }
    QString path() const { return path_; }
    void send(const QByteArray& b) {
        ASSERT_EQ(::write(fd_, b.constData(), size_t(b.size())), b.size());
    }
    QByteArray read(qsizetype count, int timeoutMs) {
        QByteArray got;
        while (got.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            char buf[256];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        return got;
    }

private:
    int fd_ = -1;
    QString path_;
};

// Sends "ping" after a discard and waits 500 ms for a reply of exactly 4
// bytes; then closes the port.
class PingSession : public session::Session {
public:
    void start(session::Millis now) override {
        discardInput();
        write("ping");
        wait_.start(now, 500, 4);
        wakeAt(wait_.deadline());
    }
    void feed(std::string_view bytes, session::Millis) override {
        if (!finished() && wait_.feed(bytes) == session::ReplyWait::State::Complete)
            end();
    }
    void tick(session::Millis now) override {
        if (!finished() && wait_.tick(now) == session::ReplyWait::State::TimedOut)
            end();
    }
    void lost(std::string_view reason, session::Millis) override {
        lostReason = std::string(reason);
        end();
    }
    void end() {
        state = wait_.state();
        reply = wait_.received();
        closePort();
        finish();
    }
    session::ReplyWait::State state = session::ReplyWait::State::Waiting;
    std::string reply;
    std::string lostReason;

private:
    session::ReplyWait wait_;
};

struct DriverCase {
    const char* name;
    QByteArray answer; // sent by the far end once it has the request
    session::ReplyWait::State expected;
};

void PrintTo(const DriverCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionDriverTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(SessionDriverTest, FeedsTheReplyAndLeavesTheTimerAtRest) {
    const DriverCase& c = GetParam();
    FarEnd far;
    qputenv("MOTH_COM3", far.path().toLocal8Bit());
    SerialControl port;
    port.setCommPort(3);
    Timer timer;
    bool expired = false;
    QObject::connect(&timer, &Timer::fired, [&] { expired = true; });
    SessionDriver driver(port, timer, expired);
    ASSERT_TRUE(port.open().isEmpty());

    // A stale byte before the request is never taken for the reply.
    far.send("x");
    ASSERT_TRUE(waitUntil([&] { return port.bytesAvailable() > 0; }));

    PingSession s;
    bool ended = false;
    QObject::connect(&driver, &SessionDriver::finished, [&] { ended = true; });
    ASSERT_TRUE(driver.start(s));
    EXPECT_TRUE(timer.running()) << "the wait arms the timer";
    EXPECT_EQ(far.read(4, 1000), QByteArray("ping"));
    if (!c.answer.isEmpty())
        far.send(c.answer);
    ASSERT_TRUE(waitUntil([&] { return ended; }, 3000));

    EXPECT_EQ(s.state, c.expected);
    if (c.expected == session::ReplyWait::State::Complete)
        EXPECT_EQ(s.reply, c.answer.toStdString());
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(timer.running());
    EXPECT_FALSE(expired);
    EXPECT_FALSE(driver.busy());
    qunsetenv("MOTH_COM3");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SessionDriverTest,
    ::testing::Values(DriverCase{"exact", "pong", session::ReplyWait::State::Complete},
                      DriverCase{"short", "pon", session::ReplyWait::State::TimedOut},
                      DriverCase{"long", "pongs", session::ReplyWait::State::TimedOut},
                      DriverCase{"silent", "", session::ReplyWait::State::TimedOut}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionDriver, RefusesASecondSessionWhileOneRuns) {
    FarEnd far;
    qputenv("MOTH_COM3", far.path().toLocal8Bit());
    SerialControl port;
    port.setCommPort(3);
    Timer timer;
    bool expired = false;
    SessionDriver driver(port, timer, expired);
    ASSERT_TRUE(port.open().isEmpty());
    PingSession first, second;
    EXPECT_TRUE(driver.start(first));
    EXPECT_FALSE(driver.start(second));
    far.send("pong");
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }, 3000));
    EXPECT_FALSE(second.finished());
    qunsetenv("MOTH_COM3");
}

// A board that keeps talking while a session waits for a moment: the timer is
// armed once for that moment, not again with every piece of the stream, so the
// wait still ends on time.
TEST(SessionDriver, AStreamOfBytesDoesNotHoldTheWakeUpBack) {
    FarEnd far;
    qputenv("MOTH_COM3", far.path().toLocal8Bit());
    SerialControl port;
    port.setCommPort(3);
    Timer timer;
    bool expired = false;
    SessionDriver driver(port, timer, expired);
    ASSERT_TRUE(port.open().isEmpty());
    PingSession s;
    ASSERT_TRUE(driver.start(s));
    EXPECT_EQ(far.read(4, 1000), QByteArray("ping"));
    const int armed = timer.Interval();
    EXPECT_GT(armed, 400);
    int fed = 0;
    QObject::connect(&driver, &SessionDriver::progressed, [&] {
        ++fed;
        EXPECT_EQ(timer.Interval(), armed) << "re-armed after " << fed << " pieces";
    });
    // Three bytes at a time, never the four awaited, until the wait ends.
    for (int i = 0; i < 400 && !s.finished(); ++i) {
        far.send("zzz");
        waitUntil([] { return false; }, 5);
    }
    ASSERT_TRUE(waitUntil([&] { return s.finished(); }, 3000));
    EXPECT_GE(fed, 3);
    EXPECT_EQ(s.state, session::ReplyWait::State::TimedOut);
    EXPECT_FALSE(timer.running());
    qunsetenv("MOTH_COM3");
}

// Wants 6 bytes, or what came once the line has been quiet for 30 ms; notes
// each feed. Ends at its first feed.
class BlockSession : public session::Session {
public:
    void start(session::Millis now) override {
        wakeOnBytes(6);
        wakeOnQuiet(30);
        wakeAt(now + 2000);
    }
    void feed(std::string_view bytes, session::Millis now) override {
        feeds.push_back(std::string(bytes));
        fedAt = now;
    }
    void tick(session::Millis now) override {
        tickedAt = now;
        closePort();
        finish();
    }
    void lost(std::string_view, session::Millis) override { finish(); }
    std::vector<std::string> feeds;
    session::Millis fedAt = -1;
    session::Millis tickedAt = -1;
};

// The driver on COM 3, the near end of a pseudo-terminal.
struct DriverOnLine {
    DriverOnLine() {
        qputenv("MOTH_COM3", far.path().toLocal8Bit());
        port.setCommPort(3);
    }
    ~DriverOnLine() { qunsetenv("MOTH_COM3"); }
    FarEnd far;
    SerialControl port;
    Timer timer;
    bool expired = false;
    SessionDriver driver{port, timer, expired};
};

struct HeldCase {
    const char* name;
    std::vector<QByteArray> pieces; // sent 5 ms apart
    std::vector<std::string> feeds;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

class HeldArrivals : public ::testing::TestWithParam<HeldCase> {};

// The pieces the port hands over are held until the session wants them, and
// fed in one piece with the moment the last of them came; the tick that the
// quiet spell brings comes after that feed.
TEST_P(HeldArrivals, AreFedOnceTheSessionWantsThem) {
    const HeldCase& c = GetParam();
    DriverOnLine line;
    FarEnd& far = line.far;
    SessionDriver& driver = line.driver;
    ASSERT_TRUE(line.port.open().isEmpty());
    BlockSession s;
    ASSERT_TRUE(driver.start(s));
    for (const QByteArray& piece : c.pieces) {
        far.send(piece);
        waitUntil([] { return false; }, 5);
    }
    const session::Millis lastSent = driver.now();
    ASSERT_TRUE(waitUntil([&] { return s.tickedAt >= 0 || !s.feeds.empty(); }, 3000));
    waitUntil([&] { return s.finished(); }, 200);
    EXPECT_EQ(s.feeds, c.feeds);
    if (c.feeds.size() == 1 && c.feeds[0].size() < 6) {
        // Short: fed at the quiet spell's end, with the last piece's time.
        EXPECT_LE(s.fedAt, lastSent);
        EXPECT_GE(s.tickedAt, s.fedAt + 30);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, HeldArrivals,
    ::testing::Values(HeldCase{"whole", {"abcdef"}, {"abcdef"}},
                      HeldCase{"inPieces", {"ab", "c", "def"}, {"abcdef"}},
                      HeldCase{"longer", {"abcd", "efgh"}, {"abcdefgh"}},
                      HeldCase{"shortThenQuiet", {"ab", "c"}, {"abc"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's line: Timer1's event sets the flag the line was given and nothing else, and it
// comes before the driver takes the firing, so that a wait the timer ends still leaves the
// flag false and the timer at rest.
TEST(SerialLine, ItsTimerSetsTheFlagAndAWaitLeavesItFalse) {
    FarEnd far;
    qputenv("MOTH_COM3", far.path().toLocal8Bit());
    bool expired = false;
    SerialLine line(expired);
    EXPECT_EQ(&line.timerExpired(), &expired);
    line.Timer1().setInterval(20);
    line.Timer1().setEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return expired; }, 1000)) << "no session: the flag alone is set";
    line.Timer1().setEnabled(false);

    line.MSComm1().setCommPort(3);
    ASSERT_TRUE(line.MSComm1().open().isEmpty());
    PingSession silent;
    bool ended = false;
    QObject::connect(&line.driver(), &SessionDriver::finished, [&] { ended = true; });
    ASSERT_TRUE(line.driver().start(silent));
    ASSERT_TRUE(waitUntil([&] { return ended; }, 3000));
    EXPECT_EQ(silent.state, session::ReplyWait::State::TimedOut);
    EXPECT_FALSE(expired);
    EXPECT_FALSE(line.Timer1().Enabled());
    qunsetenv("MOTH_COM3");
}

// A program that ends in the middle of an exchange lets go of it: the reply that comes after,
// and the moment its wait would have ended, reach the session no more, and the line takes the
// next session as if none had run.
TEST(SessionDriver, AnAbandonedSessionHearsNothingMore) {
    FarEnd far;
    qputenv("MOTH_COM3", far.path().toLocal8Bit());
    SerialLine line;
    line.MSComm1().setCommPort(3);
    ASSERT_TRUE(line.MSComm1().open().isEmpty());
    int finishedSignals = 0;
    QObject::connect(&line.driver(), &SessionDriver::finished, [&] { ++finishedSignals; });
    PingSession left;
    ASSERT_TRUE(line.driver().start(left));
    EXPECT_EQ(far.read(4, 1000), QByteArray("ping"));
    line.driver().abandon();
    EXPECT_FALSE(line.driver().busy());
    EXPECT_FALSE(line.Timer1().running());
    far.send("pong");
    // Past the 500 ms the wait had.
    waitUntil([] { return false; }, 650);
    EXPECT_FALSE(left.finished());
    EXPECT_EQ(left.reply, "");
    EXPECT_EQ(finishedSignals, 0);

    PingSession next;
    ASSERT_TRUE(line.driver().start(next));
    EXPECT_EQ(far.read(4, 1000), QByteArray("ping"));
    far.send("pong");
    // Only the session that ran to its end is told of (its close done).
    ASSERT_TRUE(waitUntil([&] { return finishedSignals == 1; }, 3000));
    EXPECT_EQ(next.reply, "pong");
    EXPECT_FALSE(left.finished());
    qunsetenv("MOTH_COM3");
}

// A close that waits for the line without holding the caller: the port stays
// open until its bytes have had their time, an opening of the same device
// meanwhile keeps it open, and a later close lets the bytes through first.
TEST(SerialControl, ClosesWhenSentAndAnOpeningMeanwhileKeepsThePort) {
    DriverOnLine line;
    SerialControl& port = line.port;
    ASSERT_TRUE(port.open().isEmpty());
    ASSERT_TRUE(port.write("abc"));
    EXPECT_GT(port.msUntilSent(), 0);
    port.closeWhenSent();
    EXPECT_TRUE(port.isOpen()) << "closed before the bytes had their time";
    EXPECT_TRUE(port.closing());
    EXPECT_TRUE(port.open().isEmpty());
    EXPECT_FALSE(port.closing());
    waitUntil([] { return false; }, 150);
    EXPECT_TRUE(port.isOpen()) << "the close went on after the opening";

    ASSERT_TRUE(port.write("def"));
    port.closeWhenSent();
    EXPECT_TRUE(waitUntil([&] { return !port.isOpen(); }, 1000));
    EXPECT_EQ(line.far.read(6, 500), QByteArray("abcdef"));
    EXPECT_EQ(port.msUntilSent(), 0);
}

TEST(ReplyWait, ExactCountWithinTheInterval) {
    using State = session::ReplyWait::State;
    session::ReplyWait w;
    // Bulk and byte by byte agree on a reply of the right length.
    for (const bool byteByByte : {false, true}) {
        w.start(1000, 500, 3);
        const std::string reply = "abc";
        State s = State::Waiting;
        if (byteByByte)
            for (char ch : reply)
                s = w.feed(std::string_view(&ch, 1));
        else
            s = w.feed(reply);
        EXPECT_EQ(s, State::Complete);
        EXPECT_EQ(w.received(), reply);
        EXPECT_EQ(w.tick(2000), State::Complete) << "a completed wait stays complete";
    }
    w.start(1000, 500, 3);
    EXPECT_EQ(w.feed("abcd"), State::Waiting) << "more than the count never succeeds";
    EXPECT_EQ(w.tick(1499), State::Waiting);
    EXPECT_EQ(w.tick(1500), State::TimedOut);
    EXPECT_EQ(w.feed("x"), State::TimedOut);
}

} // namespace
