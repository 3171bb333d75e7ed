#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// The process's time zone set to a TZ text for the life of the object, and the one before put
// back after, so that a run stamped meanwhile shows a local time that is not UTC.
class TimeZoneAs {
public:
    explicit TimeZoneAs(const char* tz) {
        if (const char* was = std::getenv("TZ"))
            before_ = was;
        set(tz);
    }
    ~TimeZoneAs() { set(before_ ? before_->c_str() : nullptr); }
    TimeZoneAs(const TimeZoneAs&) = delete;
    TimeZoneAs& operator=(const TimeZoneAs&) = delete;

private:
    static void set(const char* tz) {
#ifdef _WIN32
        _putenv_s("TZ", tz ? tz : "");
        _tzset();
#else
        if (tz)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
        tzset();
#endif
    }
    std::optional<std::string> before_;
};
