// The server dialect's scalar functions: one golden table of ODBC SQL
// against the server's text under settings profiles (server version, Hive
// level, native functions), and the errors of the forms the server lacks.
#include "sqlizer_dialect_testing.h"

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

using namespace DialectTesting;

namespace {

// A server of the version, with the flags the connect sets from it.
void Server(DruneSettings& io_settings, uint16_t in_major, uint16_t in_minor, uint16_t in_patch)
{
    // The plain version fields and the flags derived from them are separate settings, so one call
    // sets them together. Each flag is assigned outright rather than only raised, because the same
    // settings object serves one table row after another: a 1.6 row that follows a 3.1 row has to
    // clear what the earlier row turned on.
    io_settings.m_sparkMajorVersion = in_major;
    io_settings.m_sparkMinorVersion = in_minor;
    io_settings.m_sparkPatchVersion = in_patch;
    io_settings.m_isSpark2OrLater = 2 <= in_major;
    // The minor version counts only when the major version is exactly 2. So 2.1 gives false and
    // 2.4 gives true, while 3.0 gives true through the first half although its minor version is
    // below 2.
    io_settings.m_isSpark22OrLater = (2 < in_major) || ((2 == in_major) && (2 <= in_minor));
    io_settings.m_isSpark3OrLater = 3 <= in_major;
    // True for whatever comes after 3.0.0, a patch release included: 3.0.0 gives false, 3.0.1
    // would give true through the patch number, and 3.1.0 gives true through the minor number. The
    // rows use it to tell the "3.0.0" profile from "3.1", which expect different texts for
    // TIMESTAMPDIFF and for TIMESTAMPADD of seconds.
    io_settings.m_isSparkLaterThan300 = (3 < in_major) || ((3 == in_major) && ((0 < in_minor) || (0 < in_patch)));
}

// Maps the profile name a row carries to the changes that profile makes to the settings. A profile
// writes only what sets it apart and relies on TextUnder having put the other fields back to their
// defaults first; a profile that touches a further field needs a default for it there, or its
// value leaks into later rows.
const std::map<std::string, std::function<void(DruneSettings&)>> PROFILES = {
    {"3.1", [](DruneSettings& io) { Server(io, 3, 1, 0); }},
    {"3.0.0", [](DruneSettings& io) { Server(io, 3, 0, 0); }},
    {"2.4", [](DruneSettings& io) { Server(io, 2, 4, 0); }},
    {"2.1", [](DruneSettings& io) { Server(io, 2, 1, 0); }},
    {"1.6", [](DruneSettings& io) { Server(io, 1, 6, 0); }},
    {"1.4", [](DruneSettings& io) { Server(io, 1, 4, 0); }},
    {"level 3", [](DruneSettings& io) {
         // The server stays at 3.1, so a row under this profile differs from its "3.1" twin by the
         // Hive class alone: the same CAST to DECIMAL(10,2) keeps its precision and scale at class
         // 4 and becomes a bare DECIMAL at class 3.
         Server(io, 3, 1, 0);
         io.m_hiveVersionClass = 3;
     }},
    {"native", [](DruneSettings& io) {
         // Again a 3.1 server, so the pairs of rows for ATAN2, LEFT, RIGHT and CHAR show the
         // effect of the four switches and not of the version. With them on, the call is expected
         // under its own name with a blank on either side, and those blanks are part of the
         // compared text.
         Server(io, 3, 1, 0);
         io.m_isSupportsAtan2ScalarFuncNatively = true;
         io.m_isSupportsLeftScalarFuncNatively = true;
         io.m_isSupportsRightScalarFuncNatively = true;
         io.m_isSupportsCharScalarFuncNatively = true;
     }},
};

// One line of the golden table. The expected text has two readings, told apart by its start: with
// "error: " in front it is the whole result, otherwise it is only the select item, and Selected
// builds the statement around it.
struct FunctionRow
{
    // Must be a key of PROFILES; the lookup throws std::out_of_range for any other name.
    const char* m_profile;
    // Has to select a single item and to name its table exactly as W3_FROM or DTS_FROM spells it,
    // because Selected finds the table by searching this text.
    const char* m_sql;
    // The one select item as the server gets it, or the error raised.
    const char* m_expected;
};

// Stands in for a whole statement where a test calls Selected without a table row: any text
// lacking DTS_FROM gives the w3 form.
const char W3_FROM[] = "FROM w3";
const char DTS_FROM[] = "FROM dts";

// The whole text of a statement selecting the item from the table.
std::string Selected(const std::string& in_item, const std::string& in_sql)
{
    // The search is case-sensitive and has just two outcomes, so a statement over a third table
    // would be compared with the w3 text. A new table in the rows needs its own case here.
    const bool isDts = std::string::npos != in_sql.find(DTS_FROM);
    // The comparison is exact, so the two blanks before FROM and the one after the table's alias
    // matter. For the item ABS(C_7733.`a`) over w3 the result is "SELECT ABS(C_7733.`a`) AS
    // C_455850525f31  FROM ``.`w3`  C_7733 ".
    return "SELECT " + in_item + " AS C_455850525f31  FROM ``.`" + (isDts ? "dts`  C_647473 " : "w3`  C_7733 ");
}

// Lets one test run many statements under different servers by rewriting the shared m_settings
// before each. The settings stay as the last TextUnder call left them, and the tests build on
// that: they call it first to choose a profile, then use Inlined or Dialect, which take no profile
// of their own.
class FunctionsTest : public DialectTest
{
protected:
    std::string TextUnder(const std::string& in_profile, const std::string& in_sql)
    {
        // Defaults come first, because a row may follow one that changed them. Without the reset,
        // the "3.1" row for RIGHT, which comes after the "native" row for LEFT, would find the
        // native switches still on and miss its SUBSTRING form.
        m_settings.m_hiveVersionClass = 4;
        m_settings.m_isSupportsAtan2ScalarFuncNatively = false;
        m_settings.m_isSupportsLeftScalarFuncNatively = false;
        m_settings.m_isSupportsRightScalarFuncNatively = false;
        m_settings.m_isSupportsCharScalarFuncNatively = false;
        // The length expected where the statement gives none: under 2.4, CONVERT to SQL_WVARCHAR
        // becomes VARCHAR(255), while a written VARCHAR(10) keeps its 10.
        m_settings.m_defaultStringColumnLength = 255;
        // Has to follow the defaults. The other way round, the class 3 of "level 3" would be
        // overwritten with 4 before the text is generated.
        PROFILES.at(in_profile)(m_settings);
        return Text(in_sql);
    }
};

// Some forms are easier to check with numbers. TRUNCATE to 2 places takes CEIL below zero, so
// -1.239 gives -1.23, and FLOOR otherwise, so 1.239 gives 1.23. The emulated RIGHT(s, 2) starts a
// string of length 5 at 5 - 2 + 1 = 4 and so takes its last two characters; for length 1 the start
// would be 0, which GREATEST lifts to 1.
TEST_F(FunctionsTest, GoldenTexts)
{
    // The 3.1 TIMESTAMPDIFF forms cut towards zero. For hours, the remainder is subtracted before
    // dividing: 90 minutes are 5400000000 microseconds, less 1800000000, divided by 3600000000,
    // which is 1, and -90 minutes give -1 alike. For months, the calendar difference is corrected
    // by the day and time within the month: January 31 to March 1 counts 2, and as day 31 lies
    // after day 1, one is taken off, leaving 1.
    const FunctionRow rows[] = {
        // Forms that keep ODBC's meaning where the server's function of the
        // same name has another: MOD's remainder takes the dividend's sign
        // (PMOD's would not), LENGTH leaves out trailing blanks, TRUNCATE
        // cuts towards zero.
        {"3.1", "SELECT {fn MOD(a, 3)} FROM w3", "((C_7733.`a`) % (3))"},
        {"3.1", "SELECT {fn MOD(a - 1, a + 1)} FROM w3", "(((C_7733.`a` - 1)) % ((C_7733.`a` + 1)))"},
        {"3.1", "SELECT {fn LENGTH(s)} FROM w3", "length(rtrim(C_7733.`s`))"},
        {"3.1", "SELECT {fn TRUNCATE(a, 2)} FROM w3",
         "(CASE WHEN (C_7733.`a`) < 0 THEN CEIL(C_7733.`a`, 2) ELSE FLOOR(C_7733.`a`, 2) END)"},
        // Functions the server has under another name or shape.
        {"3.1", "SELECT {fn INSERT(s, 2, 3, 'xy')} FROM w3", "overlay(C_7733.`s` placing 'xy' from 2 for 3)"},
        {"3.1", "SELECT {fn DAYNAME(ts)} FROM dts", "date_format(C_647473.`ts`, 'EEEE')"},
        {"3.1", "SELECT {fn MONTHNAME(ts)} FROM dts", "date_format(C_647473.`ts`, 'MMMM')"},
        {"3.1", "SELECT {fn CURTIME()} FROM w3", "date_format(current_timestamp(), 'HH:mm:ss')"},
        {"3.1", "SELECT CURRENT_TIME FROM w3", "date_format(current_timestamp(), 'HH:mm:ss')"},
        {"3.1", "SELECT {fn DATABASE()} FROM w3", "current_database()"},
        // A $ in an argument is text, not a place of the form.
        {"3.1", "SELECT {fn LENGTH('$1$2')} FROM w3", "length(rtrim('$1$2'))"},
        {"3.1", "SELECT {fn ABS(a)} FROM w3", "ABS(C_7733.`a`)"},
        // GREATEST and LEAST as the server's, the escapes inside translated.
        {"3.1", "SELECT GREATEST(a, 2, {fn CONVERT(s, SQL_INTEGER)}) FROM w3",
         "greatest(C_7733.`a`, 2, CAST(C_7733.`s` AS INT))"},
        {"3.1", "SELECT least(ts, {ts '2030-01-01 00:00:00'}) FROM dts",
         "least(C_647473.`ts`, TIMESTAMP '2030-01-01 00:00:00')"},
        // CAST and CONVERT in the server's type names.
        {"3.1", "SELECT CAST(a AS INTEGER) FROM w3", "CAST(C_7733.`a` AS INT)"},
        {"3.1", "SELECT CAST(a AS REAL) FROM w3", "CAST(C_7733.`a` AS FLOAT)"},
        {"3.1", "SELECT CAST(a AS FLOAT) FROM w3", "CAST(C_7733.`a` AS DOUBLE)"},
        {"3.1", "SELECT {fn CONVERT(a, SQL_FLOAT)} FROM w3", "CAST(C_7733.`a` AS DOUBLE)"},
        {"3.1", "SELECT CAST(a AS NUMERIC(10,2)) FROM w3", "CAST(C_7733.`a` AS DECIMAL(10,2))"},
        {"3.1", "SELECT CAST(a AS DECIMAL(10,2)) FROM w3", "CAST(C_7733.`a` AS DECIMAL(10,2))"},
        {"level 3", "SELECT CAST(a AS DECIMAL(10,2)) FROM w3", "CAST(C_7733.`a` AS DECIMAL)"},
        {"3.1", "SELECT {fn CONVERT(a, SQL_BIGINT)} FROM w3", "CAST(C_7733.`a` AS BIGINT)"},
        {"3.1", "SELECT {fn CONVERT(ts, SQL_DATE)} FROM dts", "CAST(C_647473.`ts` AS DATE)"},
        {"2.1", "SELECT {fn CONVERT(s, SQL_WVARCHAR)} FROM w3", "CAST(C_7733.`s` AS VARCHAR)"},
        {"2.4", "SELECT {fn CONVERT(s, SQL_WVARCHAR)} FROM w3", "CAST(C_7733.`s` AS VARCHAR(255))"},
        {"2.4", "SELECT {fn CONVERT(a, SQL_CHAR)} FROM w3", "CAST(C_7733.`a` AS CHAR(255))"},
        {"2.4", "SELECT CAST(s AS CHAR(5)) FROM w3", "CAST(C_7733.`s` AS CHAR(5))"},
        {"2.4", "SELECT CAST(s AS VARCHAR(10)) FROM w3", "CAST(C_7733.`s` AS VARCHAR(10))"},
        // ATAN2, LEFT, RIGHT and CHAR emulated, and native when switched on.
        {"3.1", "SELECT {fn LEFT(s, 2)} FROM w3", "SUBSTRING(C_7733.`s`, 1, 2)"},
        {"native", "SELECT {fn LEFT(s, 2)} FROM w3", " LEFT(C_7733.`s`,2) "},
        {"3.1", "SELECT {fn RIGHT(s, 2)} FROM w3",
         "SUBSTRING(C_7733.`s`, GREATEST(CAST(LENGTH(C_7733.`s`) - 2 + 1 AS INT), 1))"},
        {"native", "SELECT {fn RIGHT(s, 2)} FROM w3", " RIGHT(C_7733.`s`,2) "},
        {"3.1", "SELECT {fn CHAR(a)} FROM w3", "CAST(UNHEX(HEX(CAST(C_7733.`a` AS INT))) AS STRING)"},
        {"native", "SELECT {fn CHAR(a)} FROM w3", " CHAR(C_7733.`a`) "},
        {"3.1", "SELECT {fn ATAN2(a, 2)} FROM w3",
         "( CASE WHEN (2 > 0) THEN (ATAN(C_7733.`a`/2)) "
         "WHEN ((2 < 0) and (C_7733.`a` >= 0)) THEN (ATAN(C_7733.`a`/2) + pi()) "
         "WHEN ((2 < 0) and (C_7733.`a` < 0)) THEN (ATAN(C_7733.`a`/2) - pi()) "
         "WHEN ((2 = 0) and (C_7733.`a` > 0)) THEN (pi()/2) "
         "WHEN ((2 = 0) and (C_7733.`a` < 0)) THEN (-pi()/2) "
         "WHEN ((2 = 0) and (C_7733.`a` = 0)) THEN 0 ELSE NULL END)"},
        {"native", "SELECT {fn ATAN2(a, 2)} FROM w3", " ATAN2(C_7733.`a`,2) "},
        // The + of two strings joins them; of a number and a string it adds.
        {"3.1", "SELECT 'a' + 'b' FROM w3", "CONCAT('a', 'b')"},
        {"3.1", "SELECT s + 'b' FROM w3", "CONCAT(C_7733.`s`, 'b')"},
        {"3.1", "SELECT 1 + a FROM w3", "(1 + C_7733.`a`)"},
        // A type name in lower case is not the map's and stays as written.
        {"2.4", "SELECT {fn CONVERT(s, sql_wvarchar)} FROM w3", "CAST(C_7733.`s` AS sql_wvarchar)"},
        // TIMESTAMPADD: interval arithmetic from 3.0, the date functions before.
        {"3.1", "SELECT {fn TIMESTAMPADD(SQL_TSI_QUARTER, 2, ts)} FROM dts", "C_647473.`ts` + make_interval(0, 3 * 2)"},
        {"3.1", "SELECT {fn TIMESTAMPADD(SQL_TSI_HOUR, 5, ts)} FROM dts",
         "C_647473.`ts` + make_interval(0, 0, 0, 0, 5)"},
        {"2.4", "SELECT {fn TIMESTAMPADD(SQL_TSI_QUARTER, 2, ts)} FROM dts",
         "CAST(concat(add_months(C_647473.`ts`, 3 * (2)), substring(C_647473.`ts`, 11)) AS TIMESTAMP)"},
        {"2.4", "SELECT {fn TIMESTAMPADD(SQL_TSI_WEEK, 2, ts)} FROM dts",
         "CAST(concat(date_add(C_647473.`ts`, 7 * (2)), substring(C_647473.`ts`, 11)) AS TIMESTAMP)"},
        {"3.0.0", "SELECT {fn TIMESTAMPADD(SQL_TSI_SECOND, 1, ts)} FROM dts",
         "CAST(concat(from_unixtime(unix_timestamp(substring(C_647473.`ts`, 1, 19)) + (CAST(1 AS BIGINT))), "
         "substring(C_647473.`ts`, 20)) AS TIMESTAMP)"},
        {"2.4", "SELECT {fn TIMESTAMPADD(SQL_TSI_HOUR, 1, ts)} FROM dts",
         "CAST(concat(from_unixtime(unix_timestamp(substring(C_647473.`ts`, 1, 19)) + (3600 * (CAST(1 AS BIGINT)))), "
         "substring(C_647473.`ts`, 20)) AS TIMESTAMP)"},
        {"3.0.0", "SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, 1, ts)} FROM dts", "C_647473.`ts` + make_interval(0, 0, 0, 1)"},
        {"3.1", "SELECT {fn TIMESTAMPADD(SQL_TSI_SECOND, 1, ts)} FROM dts",
         "C_647473.`ts` + make_interval(0, 0, 0, 0, 0, 0, 1)"},
        {"3.1", "SELECT {fn TIMESTAMPADD(SQL_TSI_FRAC_SECOND, 5, ts)} FROM dts",
         "C_647473.`ts` + make_interval(0, 0, 0, 0, 0, 0, 0.000000001 * 5)"},
        {"3.0.0", "SELECT {fn TIMESTAMPADD(SQL_TSI_FRAC_SECOND, 5, ts)} FROM dts",
         "error: DruneUnsupportedTimestampInterval|'SQL_TSI_FRAC_SECOND'\n"},
        {"1.4", "SELECT {fn TIMESTAMPADD(SQL_TSI_MINUTE, 5, ts)} FROM dts",
         "error: DruneUnsupportedTimestampInterval|'SQL_TSI_MINUTE'\n"},
        {"3.1", "SELECT {fn TIMESTAMPADD(sql_tsi_quarter, 2, ts)} FROM dts", "C_647473.`ts` + make_interval(0, 3 * 2)"},
        // TIMESTAMPDIFF: months_between from 2.0, whole units in the legacy forms.
        {"2.4", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_MONTH, d, ts)} FROM dts",
         "CAST((months_between(C_647473.`ts` ,C_647473.`d`)) AS INT)"},
        {"2.4", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_YEAR, d, ts)} FROM dts",
         "CAST((months_between(C_647473.`ts` ,C_647473.`d`) / 12) AS INT)"},
        {"1.6", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_MONTH, d, ts)} FROM dts",
         "(((YEAR(C_647473.`ts`) - YEAR(C_647473.`d`)) * 12) + (MONTH(C_647473.`ts`) - MONTH(C_647473.`d`)))"},
        {"1.6", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_QUARTER, d, ts)} FROM dts",
         "CAST(FLOOR((((YEAR(C_647473.`ts`) - YEAR(C_647473.`d`)) * 4) + ((MONTH(C_647473.`ts`) - "
         "MONTH(C_647473.`d`)) / 3))) AS BIGINT)"},
        {"1.6", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_DAY, d, ts)} FROM dts",
         "(DATEDIFF(CAST(C_647473.`ts` AS STRING), CAST(C_647473.`d` AS STRING)))"},
        {"3.0.0", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_DAY, d, ts)} FROM dts",
         "(DATEDIFF(CAST(C_647473.`ts` AS STRING), CAST(C_647473.`d` AS STRING)))"},
        {"3.0.0", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_WEEK, d, ts)} FROM dts",
         "CAST(FLOOR((DATEDIFF(CAST(C_647473.`ts` AS STRING), CAST(C_647473.`d` AS STRING)) / 7)) AS BIGINT)"},
        {"3.0.0", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_HOUR, d, ts)} FROM dts",
         "CAST(FLOOR(((UNIX_TIMESTAMP(C_647473.`ts`) - UNIX_TIMESTAMP(C_647473.`d`)) / 3600)) AS BIGINT)"},
        {"3.0.0", "SELECT {fn TIMESTAMPDIFF(sql_tsi_minute, d, ts)} FROM dts",
         "CAST(FLOOR(((UNIX_TIMESTAMP(C_647473.`ts`) - UNIX_TIMESTAMP(C_647473.`d`)) / 60)) AS BIGINT)"},
        {"3.0.0", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_SECOND, d, ts)} FROM dts",
         "((UNIX_TIMESTAMP(C_647473.`ts`) - UNIX_TIMESTAMP(C_647473.`d`)))"},
        {"1.4", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_HOUR, d, ts)} FROM dts",
         "error: DruneUnsupportedTimestampInterval|'SQL_TSI_HOUR'\n"},
        {"3.0.0", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_FRAC_SECOND, d, ts)} FROM dts",
         "error: DruneUnsupportedTimestampInterval|'SQL_TSI_FRAC_SECOND'\n"},
        // From 3.1: whole intervals of the microseconds between the two
        // wall-clock times, or whole months by the months' days and times,
        // every part read in the session's time zone.
        {"3.1", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_FRAC_SECOND, d, ts)} FROM dts",
         "(((unix_date(CAST(C_647473.`ts` AS DATE)) * 86400000000 + HOUR(C_647473.`ts`) * 3600000000 + "
         "MINUTE(C_647473.`ts`) * 60000000 + SECOND(C_647473.`ts`) * 1000000 + "
         "pmod(unix_micros(C_647473.`ts`), 1000000)) - (unix_date(CAST(C_647473.`d` AS DATE)) * 86400000000 + "
         "HOUR(C_647473.`d`) * 3600000000 + MINUTE(C_647473.`d`) * 60000000 + SECOND(C_647473.`d`) * 1000000 + "
         "pmod(unix_micros(C_647473.`d`), 1000000))) * 1000)"},
        {"3.1", "SELECT {fn TIMESTAMPDIFF(sql_tsi_hour, d, ts)} FROM dts",
         "CAST(ROUND((((unix_date(CAST(C_647473.`ts` AS DATE)) * 86400000000 + HOUR(C_647473.`ts`) * "
         "3600000000 + MINUTE(C_647473.`ts`) * 60000000 + SECOND(C_647473.`ts`) * 1000000 + "
         "pmod(unix_micros(C_647473.`ts`), 1000000)) - (unix_date(CAST(C_647473.`d` AS DATE)) * 86400000000 + "
         "HOUR(C_647473.`d`) * 3600000000 + MINUTE(C_647473.`d`) * 60000000 + SECOND(C_647473.`d`) * 1000000 + "
         "pmod(unix_micros(C_647473.`d`), 1000000))) - ((unix_date(CAST(C_647473.`ts` AS DATE)) * 86400000000 "
         "+ HOUR(C_647473.`ts`) * 3600000000 + MINUTE(C_647473.`ts`) * 60000000 + SECOND(C_647473.`ts`) * "
         "1000000 + pmod(unix_micros(C_647473.`ts`), 1000000)) - (unix_date(CAST(C_647473.`d` AS DATE)) * "
         "86400000000 + HOUR(C_647473.`d`) * 3600000000 + MINUTE(C_647473.`d`) * 60000000 + "
         "SECOND(C_647473.`d`) * 1000000 + pmod(unix_micros(C_647473.`d`), 1000000))) % 3600000000) / "
         "3600000000) AS BIGINT)"},
        {"3.1", "SELECT {fn TIMESTAMPDIFF(SQL_TSI_MONTH, d, ts)} FROM dts",
         "(((YEAR(C_647473.`ts`) - YEAR(C_647473.`d`)) * 12 + (MONTH(C_647473.`ts`) - MONTH(C_647473.`d`))) - "
         "CASE WHEN ((YEAR(C_647473.`ts`) - YEAR(C_647473.`d`)) * 12 + (MONTH(C_647473.`ts`) - "
         "MONTH(C_647473.`d`))) > 0 AND (DAYOFMONTH(C_647473.`d`) * 86400000000 + HOUR(C_647473.`d`) * "
         "3600000000 + MINUTE(C_647473.`d`) * 60000000 + SECOND(C_647473.`d`) * 1000000 + "
         "pmod(unix_micros(C_647473.`d`), 1000000)) > (DAYOFMONTH(C_647473.`ts`) * 86400000000 + "
         "HOUR(C_647473.`ts`) * 3600000000 + MINUTE(C_647473.`ts`) * 60000000 + SECOND(C_647473.`ts`) * "
         "1000000 + pmod(unix_micros(C_647473.`ts`), 1000000)) THEN 1 WHEN ((YEAR(C_647473.`ts`) - "
         "YEAR(C_647473.`d`)) * 12 + (MONTH(C_647473.`ts`) - MONTH(C_647473.`d`))) < 0 AND "
         "(DAYOFMONTH(C_647473.`d`) * 86400000000 + HOUR(C_647473.`d`) * 3600000000 + MINUTE(C_647473.`d`) * "
         "60000000 + SECOND(C_647473.`d`) * 1000000 + pmod(unix_micros(C_647473.`d`), 1000000)) < "
         "(DAYOFMONTH(C_647473.`ts`) * 86400000000 + HOUR(C_647473.`ts`) * 3600000000 + MINUTE(C_647473.`ts`) "
         "* 60000000 + SECOND(C_647473.`ts`) * 1000000 + pmod(unix_micros(C_647473.`ts`), 1000000)) THEN -1 "
         "ELSE 0 END)"},
        // TIMESTAMPADD of a DATE: the date at midnight, so the sum keeps its time.
        {"3.1", "SELECT {fn TIMESTAMPADD(SQL_TSI_HOUR, -5, d)} FROM dts",
         "to_timestamp(C_647473.`d`) + make_interval(0, 0, 0, 0, (- 5))"},
        {"2.4", "SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, -1, d)} FROM dts",
         "CAST(concat(date_add(to_timestamp(C_647473.`d`), (- 1)), substring(to_timestamp(C_647473.`d`), 11)) AS "
         "TIMESTAMP)"},
    };
    // EXPECT_EQ records a mismatch and goes on, so one run reports every differing row; the
    // profile and the statement in the message tell which row it was, as the same SQL occurs under
    // several profiles.
    for (const FunctionRow& row : rows)
    {
        const std::string expected(row.m_expected);
        // Position 0 means the text starts with the prefix; the word further inside an item would
        // not count. An error row is compared whole, its closing line break included, since no
        // statement surrounds it.
        EXPECT_EQ((0 == expected.find("error: ")) ? expected : Selected(expected, row.m_sql),
                  TextUnder(row.m_profile, row.m_sql))
            << row.m_profile << ": " << row.m_sql;
    }
}

// A marker of TIMESTAMPADD is described as a TIMESTAMP, but an application
// may bind a date there: written as the DATE it is, it is taken at its
// midnight as a DATE literal is, so that the sum keeps the added time. A
// timestamp bound there, or a NULL, is written as it stands.
TEST_F(FunctionsTest, TimestampAddOfAMarkerBoundAsADateAddsToItsMidnight)
{
    // The units run from the shortest to the longest, so the date is checked with each unit that
    // has a row in the golden table and also with those that have none, such as SQL_TSI_YEAR.
    const char* const intervals[] = {"SQL_TSI_FRAC_SECOND", "SQL_TSI_SECOND", "SQL_TSI_MINUTE",
                                     "SQL_TSI_HOUR",        "SQL_TSI_DAY",    "SQL_TSI_WEEK",
                                     "SQL_TSI_MONTH",       "SQL_TSI_QUARTER", "SQL_TSI_YEAR"};
    // One profile for each family of forms: 3.1 adds a make_interval, 2.4 puts the sum together
    // from date functions and a substring of the time.
    for (const char* const profile : {"3.1", "2.4"})
    {
        for (const char* const interval : intervals)
        {
            // The std::string on the left makes this a comparison of characters; two const char
            // pointers would be compared by address.
            if (std::string("2.4") == profile && std::string("SQL_TSI_FRAC_SECOND") == interval)
            {
                continue; // no legacy form of a fraction
            }
            // Ends just before the third argument, so the literal and the marker are put into
            // otherwise identical statements and a difference can come only from that argument.
            const std::string head = std::string("SELECT {fn TIMESTAMPADD(") + interval + ", -1, ";
            // The expected text is generated from the literal, not written out. This call must
            // also come before the two Inlined calls, because it is what puts the profile into the
            // settings.
            const std::string literal = TextUnder(profile, head + "{d '2024-03-01'})} FROM w3");
            ValueSource date(SQL_TYPE_DATE, Bytes(Tavro::Support::TDWDate(2024, 3, 1)));
            EXPECT_EQ(literal, Inlined(head + "?)} FROM w3", {&date})) << profile << " " << interval;
            // The same moment as the date above, midnight included, but bound as a timestamp. The
            // conversion must therefore depend on the type bound and not on a time part of zero.
            ValueSource stamp(SQL_TYPE_TIMESTAMP, Bytes(Tavro::Support::TDWTimestamp(2024, 3, 1, 0, 0, 0, 0)));
            EXPECT_EQ(std::string::npos, Inlined(head + "?)} FROM w3", {&stamp}).find("to_timestamp"))
                << profile << " " << interval;
        }
    }
    ValueSource date(SQL_TYPE_DATE, Bytes(Tavro::Support::TDWDate(2024, 3, 1)));
    // Called only for its effect on the settings: the loop ended under 2.4, and the texts below
    // are those of 3.1.
    TextUnder("3.1", "SELECT 1 FROM w3");
    // Pins the text itself. The loop shows only that marker and literal agree, which would still
    // hold if both lost their to_timestamp.
    EXPECT_EQ(Selected("to_timestamp(DATE '2024-03-01') + make_interval(0, 0, 0, 0, 5)", W3_FROM),
              Inlined("SELECT {fn TIMESTAMPADD(SQL_TSI_HOUR, 5, ?)} FROM w3", {&date}));
    // A NULL that carries the date type: the type alone must not bring in to_timestamp when there
    // is no date to take at midnight.
    const auto null = ValueSource::Null(SQL_TYPE_DATE);
    EXPECT_EQ(Selected("NULL + make_interval(0, 0, 0, 0, 5)", W3_FROM),
              Inlined("SELECT {fn TIMESTAMPADD(SQL_TSI_HOUR, 5, ?)} FROM w3", {null.get()}));
}

// Generators on several threads read the shared interval maps at once.
TEST_F(FunctionsTest, ThreadsShareTheIntervalMaps)
{
    // Generated on this thread before the others start, as the reference for all of them; it also
    // leaves the settings at 2.4 for the generators built next.
    const std::string expected = TextUnder("2.4", "SELECT {fn TIMESTAMPADD(SQL_TSI_QUARTER, 2, ts)} FROM dts");
    std::vector<DruneSQLizer*> generators;
    for (int index = 0; index < 4; ++index)
    {
        // All generators are built here, one after another, so that only Generate runs
        // concurrently. Each has a statement of its own, and the vector keeps addresses without
        // owning what they point to.
        generators.push_back(&Dialect("SELECT {fn TIMESTAMPADD(SQL_TSI_QUARTER, 2, ts)} FROM dts"));
    }
    // Sized before the threads start: each thread writes its own element, and the vector never
    // grows, so no element moves under a running thread.
    std::vector<std::string> texts(generators.size());
    std::vector<std::thread> threads;
    for (size_t index = 0; index < generators.size(); ++index)
    {
        // The index is captured by value because the loop goes on changing its variable; the
        // vectors are captured by reference, which holds because the threads are joined before the
        // vectors go out of scope.
        threads.emplace_back([&, index] {
            for (int round = 0; round < 50; ++round)
            {
                // Empties the string so that the text left at the end is that of the last round
                // alone, whichever way Generate fills it. Four threads with 50 rounds each make
                // 200 generations, of which the last of each thread is compared.
                texts[index].clear();
                generators[index]->Generate(texts[index]);
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // The texts may be read only after this, and a std::thread destroyed while still joinable
        // would end the process.
        thread.join();
    }
    for (const std::string& text : texts)
    {
        EXPECT_EQ(expected, text);
    }
}

// A character CAST whose type name is no literal names no type the server
// can be given.
TEST_F(FunctionsTest, ACharacterCastWhoseTypeNameIsNoLiteralIsRefused)
{
    // Only selects the 2.4 settings; the text of the unchanged statement is not looked at.
    TextUnder("2.4", "SELECT CAST(s AS VARCHAR(10)) FROM w3");
    DruneSQLizer& dialect = Dialect("SELECT CAST(s AS VARCHAR(10)) FROM w3");
    // The test edits the tree between building the generator and generating, since SQL text always
    // yields a literal type name here. Argument 0 of the cast is the value and argument 1 the type
    // name.
    AEValueList* arguments = First(AE_NT_VX_CAST_FN)->GetAsValueExpr()->GetAsScalarFn()->GetArguments();
    const Tavro::Support::SharedPtr<AEValueExpr> column(arguments->GetChild(0));
    // Puts the column in the type name's place, so the cast now holds the same node twice, and
    // keeps the displaced literal for putting back.
    const Tavro::Support::SharedPtr<AEValueExpr> typeName = arguments->ReplaceNode(1, column);
    std::string text;
    EXPECT_EQ("error: CastArgumentTypeMismatch\n", ErrorOf([&] { dialect.Generate(text); }));
    // Restores the literal, so that the tree again holds the column in one place only when the
    // fixture is torn down.
    arguments->ReplaceNode(1, typeName);
}

} // namespace
