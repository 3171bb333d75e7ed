// The stamp of a run: local time with its offset from UTC, whatever made the run.
#include "run/core/RunRecord.h"

#include "run/zone_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

std::chrono::sys_seconds utcNow() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

} // namespace

TEST(RunDateTimeNow, IsLocalTimeWithItsOffset) {
    struct Case {
        const char* tz;
        int offsetMinutes;
        const char* suffix;
    };
    for (const Case& c : {Case{"UTC0", 0, "Z"}, Case{"CET-1", 60, "+01:00"},
                          Case{"EST5", -300, "-05:00"}, Case{"XYZ-5:30", 330, "+05:30"}}) {
        SCOPED_TRACE(c.tz);
        const TimeZoneAs zone(c.tz);
        const std::chrono::sys_seconds before = utcNow();
        const std::string stamp = runDateTimeNow();
        const std::chrono::sys_seconds after = utcNow();
        EXPECT_TRUE(isRunDateTime(stamp)) << stamp;
        EXPECT_TRUE(stamp.ends_with(c.suffix)) << stamp;
        EXPECT_EQ(localUtcOffsetMinutes(before), c.offsetMinutes);
        // The fields are those of the local clock at the moment of the stamp.
        EXPECT_TRUE(stamp == runDateTimeText(before, c.offsetMinutes) ||
                    stamp == runDateTimeText(after, c.offsetMinutes))
            << stamp;
    }
}

#ifndef _WIN32
// The offset is the one of the moment stamped: summer time has another.
TEST(RunDateTimeNow, OffsetFollowsSummerTime) {
    using namespace std::chrono;
    const TimeZoneAs zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(localUtcOffsetMinutes(sys_days(year(2027) / January / 15) + hours(12)), 60);
    EXPECT_EQ(localUtcOffsetMinutes(sys_days(year(2027) / July / 15) + hours(12)), 120);
    // 01:00 UTC on the last Sunday of March 2027 is 03:00 summer time.
    EXPECT_EQ(localUtcOffsetMinutes(sys_days(year(2027) / March / 28) + hours(0) + minutes(59)),
              60);
    EXPECT_EQ(localUtcOffsetMinutes(sys_days(year(2027) / March / 28) + hours(1)), 120);
}
#endif
