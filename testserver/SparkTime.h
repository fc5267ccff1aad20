// Dates, timestamps and intervals as the server computes with them. SQLite
// holds a date as text ("YYYY-MM-DD") and a TIMESTAMP value as the text of
// its instant (see InstantText); a statement writes wall-clock text
// ("YYYY-MM-DD[ HH:MM[:SS[.fraction]]]"), which the session's time zone
// reads. These helpers read either as a value (microseconds since
// 1970-01-01, the wall-clock time of the session's zone), write one back in
// the server's form, and do the server's interval arithmetic.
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

// The value of a date or timestamp text: a wall-clock text's own, an
// instant's wall-clock time in the zone (UTC when there is none); nothing
// for any other text.
std::optional<TimePoint> ParseTimePoint(std::string_view text, const SessionTimeZone* zone = nullptr);

// The days since 1970-01-01 of a text as Spark casts it to a DATE: a year
// of four to seven digits, a sign before it or none, then optionally a
// month and a day of one or two digits, and after the day anything behind
// a blank or a T ("2024", "2024-1", "2024-1-6 10:00"); nothing for any
// other text or a date the calendar lacks.
std::optional<std::int64_t> SparkDateOfText(std::string_view text);

// "YYYY-MM-DD HH:MM:SS" with the fraction, trailing zeros removed, if any.
std::string TimestampText(std::int64_t micros);
std::string DateText(std::int64_t days);

// A TIMESTAMP value as SQLite keeps it: the UTC time of its instant with
// all six digits of fraction and a trailing Z ("2024-01-01 12:00:00.000000Z").
// No wall-clock text ends in Z, so every function tells an instant apart,
// and the fixed width orders instants as their texts do (MIN, MAX, ORDER BY
// of an expression without the time collation).
std::string InstantText(std::int64_t utcMicros);
bool IsInstantText(std::string_view text);
// The instant of a date or timestamp text: an instant's own, a wall-clock
// time read in the zone (a date at its midnight).
std::optional<std::int64_t> InstantOf(std::string_view text, const SessionTimeZone* zone);
// What a TIMESTAMP keeps of a date or timestamp text written into it: its
// instant's text; nothing for any other text.
std::optional<std::string> StoredTimestamp(std::string_view text, const SessionTimeZone* zone);
// The text a client reads: an instant as its wall-clock time in the zone,
// any other text as it is.
std::string ShownText(std::string_view text, const SessionTimeZone* zone);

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

// The literal as Spark writes it in a column's name, its value in the
// qualifier's fields ("INTERVAL '01' HOUR" for '1' HOUR); nothing when the
// text does not fit the qualifier.
std::optional<std::string> AnsiIntervalLiteral(std::string_view text, std::string_view qualifier);

// An interval value the server shows: a literal's "INTERVAL '…' QUALIFIER",
// or the calendar form of make_interval ("1 years 2 days 3.5 seconds").
std::optional<Interval> ParseIntervalValue(std::string_view text);

// Orders two texts as date or timestamp values when both are such texts
// (as instants, wall-clock text read in the zone), else by their bytes (the
// collation of DATE and TIMESTAMP columns).
int CompareTimeTexts(std::string_view left, std::string_view right, const SessionTimeZone* zone = nullptr);

// The name of that collation.
extern const char* const kTimeCollation;
// The function a TIMESTAMP column's triggers call: StoredTimestamp of a
// text, any other value as it is.
extern const char* const kTimestampCell;

// The name the shim calls current_date() by: CURRENT_DATE is a keyword to
// SQLite, which gives the date of UTC.
extern const char* const kCurrentDate;

// current_timestamp() (called as spark_current_timestamp), now(),
// current_date() and curdate(): the statement's instant, one for the whole
// statement, in the session's zone.
// make_interval, unix_timestamp, unix_micros, unix_date, to_timestamp,
// from_unixtime, curdate, EXTRACT's and the interval literals' functions,
// datetime-plus-interval, what a TIMESTAMP column keeps of a text, and the
// collation. They read instants and wall-clock text in the zone, which
// outlives the connection; UTC when there is none.
void RegisterSparkTimeFunctions(sqlite3* db, const SessionTimeZone* zone = nullptr);

} // namespace FerrowTestServer
