// Dates, timestamps and intervals as the server computes with them. SQLite
// holds dates and timestamps as text ("YYYY-MM-DD[ HH:MM[:SS[.fraction]]]");
// these helpers read such a text as a value (microseconds since 1970-01-01,
// the wall-clock time of the session's time zone), write one back in the
// server's form, and do the server's interval arithmetic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace FerrowTestServer {

class SessionTimeZone;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// Days since 1970-01-01 of the proleptic Gregorian date.
std::int64_t DaysFromCivil(int year, int month, int day);

struct TimePoint
{
    std::int64_t micros = 0; // since 1970-01-01 00:00:00
    bool dateOnly = false;   // the text held no time of day
};

// The value of a date or timestamp text; nothing for any other text.
std::optional<TimePoint> ParseTimePoint(std::string_view text);

// "YYYY-MM-DD HH:MM:SS" with the fraction, trailing zeros removed, if any.
std::string TimestampText(std::int64_t micros);
std::string DateText(std::int64_t days);

// An interval as the server adds it: months first, then days, then time.
struct Interval
{
    std::int64_t months = 0;
    std::int64_t days = 0;
    std::int64_t micros = 0;
    bool hasTime = false; // a day-time interval with a field below DAY
};

// A typed interval literal's text and qualifier ("DAY", "HOUR TO SECOND",
// upper case): the interval, or nothing when the text does not fit it.
std::optional<Interval> ParseIntervalLiteral(std::string_view text, std::string_view qualifier);

// An interval value the server shows: a literal's "INTERVAL '…' QUALIFIER",
// or the calendar form of make_interval ("1 years 2 days 3.5 seconds").
std::optional<Interval> ParseIntervalValue(std::string_view text);

// Orders two texts as date or timestamp values when both are such texts,
// else by their bytes (the collation of DATE and TIMESTAMP columns).
int CompareTimeTexts(std::string_view left, std::string_view right);

// The name of that collation.
extern const char* const kTimeCollation;

// make_interval, unix_timestamp, unix_micros, unix_date, to_timestamp,
// from_unixtime, curdate, EXTRACT's and the interval literals' functions,
// datetime-plus-interval, and the collation. Those that turn a text into
// an instant or back (unix_timestamp, unix_micros, from_unixtime) read the
// zone, which outlives the connection; UTC when there is none.
void RegisterSparkTimeFunctions(sqlite3* db, const SessionTimeZone* zone = nullptr);

} // namespace FerrowTestServer
