// A session's time zone, as "SET spark.sql.session.timeZone=..." gives it.
// SQLite holds a TIMESTAMP value as its instant (see SparkTime.h); the zone
// turns wall-clock text written in a statement into an instant, and an
// instant into the wall-clock time that functions and results read.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace FerrowTestServer {

class SessionTimeZone
{
public:
    SessionTimeZone(); // UTC
    ~SessionTimeZone();
    SessionTimeZone(const SessionTimeZone&) = delete;
    SessionTimeZone& operator=(const SessionTimeZone&) = delete;

    // Whether Spark takes the name as a session time zone: a region ("area/
    // city"), "UTC", "GMT", "UT" or "Z", or an offset ("+09", "-05:00",
    // "+05:30:15"), the offset alone or after "UTC", "GMT" or "UT".
    static bool IsValidName(const std::string& name);
    // Makes the zone of the name the session's; std::invalid_argument, the
    // zone unchanged, for a name Spark refuses.
    void Set(const std::string& name);

    // The microseconds since 1970-01-01 00:00:00 UTC of a wall-clock time
    // of the zone (itself counted in microseconds from the same calendar
    // origin). A time that a shift of the clocks skips or repeats is read
    // as java.time reads it: a skipped time moves forward by the gap, a
    // repeated one takes the earlier offset.
    std::int64_t ToUtc(std::int64_t wallClockMicros) const;
    // The wall-clock time of the zone at an instant.
    std::int64_t ToWallClock(std::int64_t utcMicros) const;
    // The zone as it is now, kept by a result read after the session sets
    // another.
    std::shared_ptr<const SessionTimeZone> Snapshot() const;

private:
    struct Rule;
    static std::shared_ptr<const Rule> RuleOf(const std::string& name);
    // The rule in force; a statement reading it while another of the
    // session sets the zone keeps the rule it read.
    std::shared_ptr<const Rule> Current() const;

    mutable std::mutex m_mutex;
    std::shared_ptr<const Rule> m_rule;
};

} // namespace FerrowTestServer
