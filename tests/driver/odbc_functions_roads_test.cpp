// ODBC's functions and markers on the two roads that compute them, through
// unixODBC: the SQL engine's own executor (the engine's test driver library)
// and the product's translated road against the test server in this process
// (with the fallback to the text as written, and without it). Both must give
// ODBC's answers: TIMESTAMPDIFF counts the whole intervals by which the second
// operand is later than the first, truncated toward zero (so swapping the
// operands changes only the sign); TIMESTAMPADD of a DATE is a TIMESTAMP that
// keeps the added time; a marker inside COALESCE or NULLIF is counted,
// described and bound once, and is described in the type of the other
// operands; when the engine and the server both refuse, the engine's reason
// is the first record, unless the engine's grammar had no reading of the
// text: then the server's refusal is. Each expected answer is computed here from the
// definitions with std::chrono, not taken from either road.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;

namespace {

using Micros = std::chrono::microseconds;
using Days = std::chrono::duration<int64_t, std::ratio<86400>>;
using Weeks = std::chrono::duration<int64_t, std::ratio<7 * 86400>>;

// A calendar timestamp of the proleptic Gregorian calendar, to the
// microsecond (the servers' precision).
struct Stamp
{
    int m_year, m_month, m_day, m_hour, m_minute, m_second, m_micro;
};

int64_t DaysFromCivil(int in_year, int in_month, int in_day)
{
    const int year = in_year - ((in_month <= 2) ? 1 : 0);
    const int era = ((year >= 0) ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (in_month + ((in_month > 2) ? -3 : 9)) + 2) / 5 + in_day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<int64_t>(era) * 146097 + dayOfEra - 719468;
}

Stamp CivilFromMicros(Micros in_value)
{
    const Days days = std::chrono::floor<Days>(in_value);
    const Micros time = in_value - days;
    int64_t z = days.count() + 719468;
    const int64_t era = ((z >= 0) ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shifted = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = static_cast<int>((shifted < 10) ? shifted + 3 : shifted - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + ((month <= 2) ? 1 : 0));
    const int64_t micros = time.count();
    return {year,
            month,
            day,
            static_cast<int>(micros / 3600000000),
            static_cast<int>(micros / 60000000 % 60),
            static_cast<int>(micros / 1000000 % 60),
            static_cast<int>(micros % 1000000)};
}

Micros SinceEpoch(const Stamp& in_stamp)
{
    return Days(DaysFromCivil(in_stamp.m_year, in_stamp.m_month, in_stamp.m_day)) +
           std::chrono::hours(in_stamp.m_hour) + std::chrono::minutes(in_stamp.m_minute) +
           std::chrono::seconds(in_stamp.m_second) + Micros(in_stamp.m_micro);
}

int DaysInMonth(int in_year, int in_month)
{
    const int next = (12 == in_month) ? 1 : in_month + 1;
    return static_cast<int>(DaysFromCivil((12 == in_month) ? in_year + 1 : in_year, next, 1) -
                            DaysFromCivil(in_year, in_month, 1));
}

// The stamp n months later, a day past the month's end becoming its last day.
Stamp AddMonths(Stamp in_stamp, int64_t in_months)
{
    const int64_t total = static_cast<int64_t>(in_stamp.m_year) * 12 + (in_stamp.m_month - 1) + in_months;
    in_stamp.m_year = static_cast<int>((total >= 0) ? total / 12 : (total - 11) / 12);
    in_stamp.m_month = static_cast<int>(total - static_cast<int64_t>(in_stamp.m_year) * 12) + 1;
    in_stamp.m_day = std::min(in_stamp.m_day, DaysInMonth(in_stamp.m_year, in_stamp.m_month));
    return in_stamp;
}

auto Fields(const Stamp& in_stamp)
{
    return std::make_tuple(in_stamp.m_year, in_stamp.m_month, in_stamp.m_day, in_stamp.m_hour, in_stamp.m_minute,
                           in_stamp.m_second, in_stamp.m_micro);
}

// The whole months by which to is later than from (from not later): the
// most months after which from's day and time of day come again no later
// than to; a day the month lacks does not come in it.
int64_t WholeMonthsForward(const Stamp& in_from, const Stamp& in_to)
{
    int64_t months = 0;
    for (;;)
    {
        const int64_t total = static_cast<int64_t>(in_from.m_year) * 12 + (in_from.m_month - 1) + months + 1;
        const int year = static_cast<int>(total / 12);
        const int month = static_cast<int>(total % 12) + 1;
        const auto reached = std::make_tuple(year, month, in_from.m_day, in_from.m_hour, in_from.m_minute,
                                             in_from.m_second, in_from.m_micro);
        if (reached > Fields(in_to))
        {
            return months;
        }
        ++months;
    }
}

enum class Interval
{
    FRAC_SECOND,
    SECOND,
    MINUTE,
    HOUR,
    DAY,
    WEEK,
    MONTH,
    QUARTER,
    YEAR
};

const std::vector<std::pair<Interval, const char*>> INTERVALS = {
    {Interval::FRAC_SECOND, "SQL_TSI_FRAC_SECOND"}, {Interval::SECOND, "SQL_TSI_SECOND"},
    {Interval::MINUTE, "SQL_TSI_MINUTE"},           {Interval::HOUR, "SQL_TSI_HOUR"},
    {Interval::DAY, "SQL_TSI_DAY"},                 {Interval::WEEK, "SQL_TSI_WEEK"},
    {Interval::MONTH, "SQL_TSI_MONTH"},             {Interval::QUARTER, "SQL_TSI_QUARTER"},
    {Interval::YEAR, "SQL_TSI_YEAR"},
};

// ODBC's TIMESTAMPDIFF: "the integer number of intervals by which timestamp2
// is greater than timestamp1", negative when it is earlier. duration_cast
// truncates toward zero.
int64_t ExpectedDiff(Interval in_interval, const Stamp& in_first, const Stamp& in_second)
{
    const Micros elapsed = SinceEpoch(in_second) - SinceEpoch(in_first);
    switch (in_interval)
    {
    case Interval::FRAC_SECOND:
        return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    case Interval::SECOND:
        return std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    case Interval::MINUTE:
        return std::chrono::duration_cast<std::chrono::minutes>(elapsed).count();
    case Interval::HOUR:
        return std::chrono::duration_cast<std::chrono::hours>(elapsed).count();
    case Interval::DAY:
        return std::chrono::duration_cast<Days>(elapsed).count();
    case Interval::WEEK:
        return std::chrono::duration_cast<Weeks>(elapsed).count();
    case Interval::MONTH:
    case Interval::QUARTER:
    case Interval::YEAR:
        break;
    }
    const bool forward = Fields(in_first) <= Fields(in_second);
    const int64_t months =
        forward ? WholeMonthsForward(in_first, in_second) : -WholeMonthsForward(in_second, in_first);
    const int64_t length = (Interval::MONTH == in_interval) ? 1 : ((Interval::QUARTER == in_interval) ? 3 : 12);
    return months / length;
}

// ODBC's TIMESTAMPADD of a count of intervals.
Stamp ExpectedAdd(Interval in_interval, int64_t in_count, const Stamp& in_start)
{
    const Micros start = SinceEpoch(in_start);
    switch (in_interval)
    {
    case Interval::FRAC_SECOND:
        return CivilFromMicros(start + std::chrono::duration_cast<Micros>(std::chrono::nanoseconds(in_count)));
    case Interval::SECOND:
        return CivilFromMicros(start + std::chrono::seconds(in_count));
    case Interval::MINUTE:
        return CivilFromMicros(start + std::chrono::minutes(in_count));
    case Interval::HOUR:
        return CivilFromMicros(start + std::chrono::hours(in_count));
    case Interval::DAY:
        return CivilFromMicros(start + Days(in_count));
    case Interval::WEEK:
        return CivilFromMicros(start + Weeks(in_count));
    case Interval::MONTH:
        return AddMonths(in_start, in_count);
    case Interval::QUARTER:
        return AddMonths(in_start, 3 * in_count);
    case Interval::YEAR:
        return AddMonths(in_start, 12 * in_count);
    }
    return in_start;
}

std::string LiteralText(const Stamp& in_stamp)
{
    char text[64];
    std::snprintf(text, sizeof(text), "{ts '%04d-%02d-%02d %02d:%02d:%02d.%06d'}", in_stamp.m_year,
                  in_stamp.m_month, in_stamp.m_day, in_stamp.m_hour, in_stamp.m_minute, in_stamp.m_second,
                  in_stamp.m_micro);
    return text;
}

std::string StampText(const Stamp& in_stamp)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d.%06d", in_stamp.m_year, in_stamp.m_month,
                  in_stamp.m_day, in_stamp.m_hour, in_stamp.m_minute, in_stamp.m_second, in_stamp.m_micro);
    return text;
}

enum class Road
{
    ENGINE,
    TRANSLATED,
    TRANSLATED_WITHOUT_FALLBACK
};

std::string RoadName(const ::testing::TestParamInfo<Road>& in_info)
{
    switch (in_info.param)
    {
    case Road::ENGINE:
        return "Engine";
    case Road::TRANSLATED:
        return "Translated";
    case Road::TRANSLATED_WITHOUT_FALLBACK:
        return "TranslatedWithoutFallback";
    }
    return "Unknown";
}

using Value = std::optional<std::string>;

struct MarkerCase
{
    std::string m_query;
    std::vector<Value> m_values; // one per marker written, nullopt binds NULL
    std::vector<std::string> m_rows;
};

// The kinds of SQL type the cases tell apart: the two roads type literals
// and derived columns each in its own width.
const std::string INTEGRAL = "integral";
const std::string EXACT = "exact";
const std::string APPROXIMATE = "approximate";
const std::string TEXT = "text";
const std::string DATE = "date";
const std::string TIMESTAMP = "timestamp";

bool IsText(SQLSMALLINT in_type)
{
    return (SQL_CHAR == in_type) || (SQL_VARCHAR == in_type) || (SQL_LONGVARCHAR == in_type) ||
           (SQL_WCHAR == in_type) || (SQL_WVARCHAR == in_type) || (SQL_WLONGVARCHAR == in_type);
}

std::string KindOf(SQLSMALLINT in_type)
{
    switch (in_type)
    {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return INTEGRAL;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return EXACT;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return APPROXIMATE;
    case SQL_TYPE_DATE:
        return DATE;
    case SQL_TYPE_TIMESTAMP:
        return TIMESTAMP;
    default:
        return IsText(in_type) ? TEXT : "type " + std::to_string(in_type);
    }
}

struct TypedMarkerCase
{
    std::string m_query;
    std::vector<Value> m_values; // one per marker written, nullopt binds NULL
    std::vector<std::string> m_kinds; // the kind of type each marker is described as
    std::vector<std::string> m_rows;
};

class OdbcFunctionsRoadsTest : public UnixODBCTest, public ::testing::WithParamInterface<Road>
{
protected:
    OdbcFunctionsRoadsTest() : m_server(new HS2Server()), m_port(m_server->Start()) { std::signal(SIGPIPE, SIG_IGN); }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Test", FERROW_ENGINE_DRIVER_LIBRARY, "tavro.ini", "TAVROINI"},
                {"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    std::string DataSources() const override
    {
        const std::string server =
            "Driver=Ferrow Product\nHost=127.0.0.1\nPort=" + std::to_string(m_port) + "\nAuthMech=0\nThriftTransport=0\n";
        return "[ServerDSN]\n" + server + "\n[StrictDSN]\n" + server + "DisableTranslatedToOriginalQueryFallback=1\n";
    }

    void SetUp() override
    {
        UnixODBCTest::SetUp();
        if (Road::ENGINE == GetParam())
        {
            ConnectToSample();
            return;
        }
        const std::string dsn = (Road::TRANSLATED == GetParam()) ? "DSN=ServerDSN" : "DSN=StrictDSN";
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLDriverConnect(m_connection, nullptr, Text(dsn), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    std::string Error()
    {
        const Diagnostic error = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
        return "<error " + error.m_state + " " + error.m_message + ">";
    }

    // Prepares the case, checks the count and the description of each marker
    // written (and that none follows), binds the values and runs it.
    std::vector<std::string> RunWithMarkers(const MarkerCase& in_case)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, Text(in_case.m_query), SQL_NTS)) << Error();
        SQLSMALLINT count = -1;
        EXPECT_EQ(SQL_SUCCESS, SQLNumParams(m_statement, &count)) << Error();
        EXPECT_EQ(static_cast<SQLSMALLINT>(in_case.m_values.size()), count);
        const SQLUSMALLINT written = static_cast<SQLUSMALLINT>(in_case.m_values.size());
        for (SQLUSMALLINT number = 1; number <= written + 1; ++number)
        {
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            const SQLRETURN described = SQLDescribeParam(m_statement, number, &type, &size, &digits, &nullable);
            EXPECT_EQ(number <= written, SQL_SUCCEEDED(described)) << "marker " << number << ": " << Error();
        }
        std::vector<std::string> buffers;
        std::vector<SQLLEN> indicators(in_case.m_values.size());
        buffers.reserve(in_case.m_values.size());
        for (size_t index = 0; index < in_case.m_values.size(); ++index)
        {
            const Value& value = in_case.m_values[index];
            buffers.push_back(value.value_or(std::string()));
            indicators[index] = value ? SQL_NTS : SQL_NULL_DATA;
            EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, static_cast<SQLUSMALLINT>(index + 1),
                                                    SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0,
                                                    &buffers.back()[0], 0, &indicators[index]))
                << Error();
        }
        std::vector<std::string> rows = SQL_SUCCEEDED(SQLExecute(m_statement)) ? ResultRows(m_statement)
                                                                               : std::vector<std::string>{Error()};
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        return rows;
    }

    // Prepares the case, checks the type each marker is described as, binds
    // each value as text in that type and runs it.
    std::vector<std::string> RunAsDescribed(const TypedMarkerCase& in_case)
    {
        if (SQL_SUCCESS != SQLPrepare(m_statement, Text(in_case.m_query), SQL_NTS))
        {
            return {Error()};
        }
        std::vector<std::string> buffers;
        buffers.reserve(in_case.m_values.size());
        std::vector<SQLLEN> indicators(in_case.m_values.size());
        for (size_t index = 0; index < in_case.m_values.size(); ++index)
        {
            const SQLUSMALLINT number = static_cast<SQLUSMALLINT>(index + 1);
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, number, &type, &size, &digits, &nullable))
                << Error();
            EXPECT_EQ(in_case.m_kinds[index], KindOf(type)) << in_case.m_query << ", marker " << number;
            // The size described for text is not what is checked here: a
            // buffer as long as any value of the cases.
            const SQLULEN bound = IsText(type) ? std::max<SQLULEN>(size, 64) : size;
            const Value& value = in_case.m_values[index];
            buffers.push_back(value.value_or(std::string()));
            indicators[index] = value ? SQL_NTS : SQL_NULL_DATA;
            EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, type, bound,
                                                    digits, &buffers.back()[0], 0, &indicators[index]))
                << Error();
        }
        std::vector<std::string> rows = SQL_SUCCEEDED(SQLExecute(m_statement)) ? ResultRows(m_statement)
                                                                               : std::vector<std::string>{Error()};
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        return rows;
    }

    struct Column
    {
        SQLSMALLINT m_type;
        SQLULEN m_size;
        bool operator==(const Column& in_other) const
        {
            return (m_type == in_other.m_type) && (m_size == in_other.m_size);
        }
    };

    // The type and size SQLDescribeCol gives each result column.
    std::vector<Column> ResultColumns()
    {
        SQLSMALLINT count = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &count)) << Error();
        std::vector<Column> columns;
        for (SQLUSMALLINT number = 1; number <= count; ++number)
        {
            SQLCHAR name[128] = {};
            SQLSMALLINT length = 0;
            Column column = {};
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            EXPECT_EQ(SQL_SUCCESS, SQLDescribeCol(m_statement, number, name, sizeof(name), &length, &column.m_type,
                                                  &column.m_size, &digits, &nullable))
                << Error();
            columns.push_back(column);
        }
        return columns;
    }

    // As RunAsDescribed, and each result column is described after
    // SQLExecute as it was after SQLPrepare; a text column with a size a
    // client can size its buffer by.
    std::vector<std::string> RunAsDescribedBeforeAndAfter(const TypedMarkerCase& in_case)
    {
        if (SQL_SUCCESS != SQLPrepare(m_statement, Text(in_case.m_query), SQL_NTS))
        {
            return {Error()};
        }
        const std::vector<Column> prepared = ResultColumns();
        // On the product's road text of any length is described at the
        // connection's string length, a size to fetch it by; the engine's own
        // driver names no such length.
        for (const Column& column : prepared)
        {
            EXPECT_TRUE(!IsText(column.m_type) || (0 < column.m_size) || (Road::ENGINE == GetParam()))
                << in_case.m_query;
        }
        std::vector<std::string> buffers;
        buffers.reserve(in_case.m_values.size());
        std::vector<SQLLEN> indicators(in_case.m_values.size());
        for (size_t index = 0; index < in_case.m_values.size(); ++index)
        {
            const SQLUSMALLINT number = static_cast<SQLUSMALLINT>(index + 1);
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, number, &type, &size, &digits, &nullable)) << Error();
            EXPECT_EQ(in_case.m_kinds[index], KindOf(type)) << in_case.m_query << ", marker " << number;
            const SQLULEN bound = IsText(type) ? std::max<SQLULEN>(size, 64) : size;
            const Value& value = in_case.m_values[index];
            buffers.push_back(value.value_or(std::string()));
            indicators[index] = value ? SQL_NTS : SQL_NULL_DATA;
            EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, type, bound,
                                                    digits, &buffers.back()[0], 0, &indicators[index]))
                << Error();
        }
        std::vector<std::string> rows;
        if (SQL_SUCCEEDED(SQLExecute(m_statement)))
        {
            EXPECT_EQ(prepared, ResultColumns()) << in_case.m_query;
            rows = ResultRows(m_statement);
        }
        else
        {
            rows = {Error()};
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        return rows;
    }

    // The one row of a query as text, or its error.
    std::string RowOf(const std::string& in_query)
    {
        if (!SQL_SUCCEEDED(SQLExecDirect(m_statement, Text(in_query), SQL_NTS)))
        {
            return Error();
        }
        const std::vector<std::string> rows = ResultRows(m_statement);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return (1 == rows.size()) ? rows[0] : "<" + std::to_string(rows.size()) + " rows>";
    }

    // The one TIMESTAMP cell of a query, read as a timestamp.
    std::string TimestampOf(const std::string& in_query)
    {
        if (!SQL_SUCCEEDED(SQLPrepare(m_statement, Text(in_query), SQL_NTS)))
        {
            return Error();
        }
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLCHAR name[64] = {};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  SQLDescribeCol(m_statement, 1, name, sizeof(name), &length, &type, &size, &digits, &nullable));
        // On the translated road the server types the column: the test
        // server types every computed column STRING (its engine keeps no
        // type for an expression), so only the value is checked there.
        if (Road::ENGINE == GetParam())
        {
            EXPECT_EQ(SQL_TYPE_TIMESTAMP, type) << in_query;
        }
        if (!SQL_SUCCEEDED(SQLExecute(m_statement)))
        {
            return Error();
        }
        SQL_TIMESTAMP_STRUCT value = {};
        SQLLEN indicator = 0;
        std::string text = "<no row>";
        if (SQL_SUCCEEDED(SQLFetch(m_statement)))
        {
            text = SQL_SUCCEEDED(SQLGetData(m_statement, 1, SQL_C_TYPE_TIMESTAMP, &value, sizeof(value), &indicator))
                       ? StampText({value.year, value.month, value.day, value.hour, value.minute, value.second,
                                    static_cast<int>(value.fraction / 1000)})
                       : Error();
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return text;
    }

    // The one TIMESTAMP cell of a query whose one marker is bound as a date,
    // prepared first or run at once (as pyodbc runs a statement with
    // parameters).
    std::string TimestampOfDateMarker(const std::string& in_query, SQL_DATE_STRUCT in_date, bool in_prepared)
    {
        SQLLEN indicator = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10,
                                                0, &in_date, 0, &indicator))
            << Error();
        if (in_prepared)
        {
            const std::string prepared = TimestampOf(in_query);
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
            return prepared;
        }
        std::string text = "<no row>";
        if (!SQL_SUCCEEDED(SQLExecDirect(m_statement, Text(in_query), SQL_NTS)))
        {
            text = Error();
        }
        else if (SQL_SUCCEEDED(SQLFetch(m_statement)))
        {
            SQL_TIMESTAMP_STRUCT value = {};
            text = SQL_SUCCEEDED(SQLGetData(m_statement, 1, SQL_C_TYPE_TIMESTAMP, &value, sizeof(value), &indicator))
                       ? StampText({value.year, value.month, value.day, value.hour, value.minute, value.second,
                                    static_cast<int>(value.fraction / 1000)})
                       : Error();
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        return text;
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
};

TEST_P(OdbcFunctionsRoadsTest, TimestampDiffCountsWholeIntervalsBothWays)
{
    // Pairs straddling the boundaries of each interval, both signs of the
    // epoch, a month's end and a leap day.
    const std::vector<std::pair<Stamp, Stamp>> pairs = {
        {{2024, 3, 1, 8, 30, 0, 0}, {2024, 3, 1, 10, 0, 0, 0}},
        {{2024, 3, 1, 0, 0, 0, 0}, {2024, 3, 20, 0, 0, 0, 0}},
        {{2024, 3, 1, 23, 59, 59, 900000}, {2024, 3, 2, 0, 0, 0, 100000}},
        {{2024, 1, 31, 12, 0, 0, 0}, {2024, 2, 29, 11, 0, 0, 0}},
        {{2024, 1, 31, 12, 0, 0, 0}, {2024, 3, 31, 12, 0, 0, 0}},
        {{2023, 11, 15, 10, 0, 0, 0}, {2025, 2, 15, 9, 59, 59, 999999}},
        {{2024, 2, 29, 0, 0, 0, 0}, {2025, 2, 28, 23, 0, 0, 0}},
        {{1969, 12, 31, 23, 0, 0, 500000}, {1970, 1, 1, 1, 0, 0, 250000}},
        {{2024, 5, 5, 5, 5, 5, 5}, {2024, 5, 5, 5, 5, 5, 5}},
    };
    for (const auto& interval : INTERVALS)
    {
        for (const auto& pair : pairs)
        {
            const std::string forward = "{fn TIMESTAMPDIFF(" + std::string(interval.second) + ", " +
                                        LiteralText(pair.first) + ", " + LiteralText(pair.second) + ")}";
            const std::string backward = "{fn TIMESTAMPDIFF(" + std::string(interval.second) + ", " +
                                         LiteralText(pair.second) + ", " + LiteralText(pair.first) + ")}";
            const std::string expected = std::to_string(ExpectedDiff(interval.first, pair.first, pair.second)) +
                                         "|" + std::to_string(ExpectedDiff(interval.first, pair.second, pair.first));
            EXPECT_EQ(expected, RowOf("SELECT " + forward + ", " + backward)) << forward;
        }
    }
}

// A session time zone away from UTC puts the instant of a wall-clock time
// on another day, and near a month's end in another month; a zone with
// summer time makes a day of 23 or 25 hours. The counts still read the
// year, month, day and time of day of both operands in that one zone, as
// written: every interval keeps the answer of the wall-clock times.
TEST_P(OdbcFunctionsRoadsTest, TimestampDiffReadsBothOperandsInTheSessionsTimeZone)
{
    if (Road::ENGINE == GetParam())
    {
        GTEST_SKIP() << "the engine's own driver has no session time zone";
    }
    // The start's instant is on the next day at UTC-5, or the day before at
    // UTC+9, and in the next or the previous month at a month's end.
    const std::vector<std::pair<Stamp, Stamp>> pairs = {
        {{2024, 1, 15, 21, 0, 0, 0}, {2024, 2, 15, 10, 0, 0, 0}},
        {{2024, 1, 15, 8, 0, 0, 0}, {2024, 2, 15, 10, 0, 0, 0}},
        {{2024, 1, 31, 21, 30, 0, 0}, {2024, 4, 30, 20, 0, 0, 0}},
        {{2024, 3, 1, 8, 0, 0, 0}, {2024, 6, 1, 10, 0, 0, 0}},
        {{2023, 3, 10, 21, 0, 0, 0}, {2024, 3, 10, 10, 0, 0, 0}},
        {{2023, 3, 10, 7, 0, 0, 0}, {2024, 3, 10, 10, 0, 0, 250000}},
        {{2023, 12, 31, 22, 0, 0, 0}, {2024, 12, 31, 20, 0, 0, 0}},
        // Across New York's changes of the clocks in 2024.
        {{2024, 3, 9, 12, 0, 0, 0}, {2024, 3, 10, 12, 0, 0, 0}},
        {{2024, 3, 3, 1, 30, 0, 0}, {2024, 3, 10, 1, 0, 0, 0}},
        {{2024, 11, 2, 23, 30, 0, 0}, {2024, 11, 3, 23, 0, 0, 0}},
    };
    for (const char* zone : {"UTC-5", "UTC+9", "America/New_York"})
    {
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLExecDirect(m_statement, Text(std::string("SET spark.sql.session.timeZone=") + zone), SQL_NTS)))
            << Error();
        SQLFreeStmt(m_statement, SQL_CLOSE);
        for (const auto& interval : INTERVALS)
        {
            for (const auto& pair : pairs)
            {
                const std::string forward = "{fn TIMESTAMPDIFF(" + std::string(interval.second) + ", " +
                                            LiteralText(pair.first) + ", " + LiteralText(pair.second) + ")}";
                const std::string backward = "{fn TIMESTAMPDIFF(" + std::string(interval.second) + ", " +
                                             LiteralText(pair.second) + ", " + LiteralText(pair.first) + ")}";
                const std::string expected = std::to_string(ExpectedDiff(interval.first, pair.first, pair.second)) +
                                             "|" +
                                             std::to_string(ExpectedDiff(interval.first, pair.second, pair.first));
                EXPECT_EQ(expected, RowOf("SELECT " + forward + ", " + backward)) << zone << " " << forward;
            }
        }
    }
}

// Each road computes every interval, FRAC_SECOND included, both ways: each
// advertises all of them.
TEST_P(OdbcFunctionsRoadsTest, EveryIntervalIsAdvertisedForAdditionsAndDifferences)
{
    for (const SQLUSMALLINT info : {SQL_TIMEDATE_ADD_INTERVALS, SQL_TIMEDATE_DIFF_INTERVALS})
    {
        SQLUINTEGER mask = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, info, &mask, sizeof(mask), nullptr)) << info;
        const SQLUINTEGER every = SQL_FN_TSI_FRAC_SECOND | SQL_FN_TSI_SECOND | SQL_FN_TSI_MINUTE | SQL_FN_TSI_HOUR |
                                  SQL_FN_TSI_DAY | SQL_FN_TSI_WEEK | SQL_FN_TSI_MONTH | SQL_FN_TSI_QUARTER |
                                  SQL_FN_TSI_YEAR;
        EXPECT_EQ(every, mask) << info;
    }
    EXPECT_EQ("1500000000|-1500000000",
              RowOf("SELECT {fn TIMESTAMPDIFF(SQL_TSI_FRAC_SECOND, {ts '2024-01-01 10:00:00'}, {ts '2024-01-01 "
                    "10:00:01.5'})}, {fn TIMESTAMPDIFF(SQL_TSI_FRAC_SECOND, {ts '2024-01-01 10:00:01.5'}, {ts "
                    "'2024-01-01 10:00:00'})}"));
}

TEST_P(OdbcFunctionsRoadsTest, TimestampAddOfADateIsATimestampKeepingTheAddedTime)
{
    const Stamp date{2024, 3, 1, 0, 0, 0, 0};
    const Stamp stamp{2024, 3, 31, 10, 15, 30, 250000};
    for (const auto& interval : INTERVALS)
    {
        // The servers keep microseconds: a count of nanoseconds in whole
        // microseconds.
        const int64_t count = (Interval::FRAC_SECOND == interval.first) ? -5000 : -5;
        const std::string head = "SELECT {fn TIMESTAMPADD(" + std::string(interval.second) + ", " +
                                 std::to_string(count) + ", ";
        EXPECT_EQ(StampText(ExpectedAdd(interval.first, count, date)), TimestampOf(head + "{d '2024-03-01'})}"))
            << interval.second;
        EXPECT_EQ(StampText(ExpectedAdd(interval.first, count, stamp)), TimestampOf(head + LiteralText(stamp) + ")}"))
            << interval.second;
        EXPECT_EQ(StampText(ExpectedAdd(interval.first, 1, stamp)),
                  TimestampOf("SELECT {fn TIMESTAMPADD(" + std::string(interval.second) + ", 1, " +
                              LiteralText(stamp) + ")}"))
            << interval.second;
    }
}

// A DATE reaches TIMESTAMPADD as a marker bound as a date (as pyodbc binds
// a Python date), a DATE column or a DATE expression: each is taken at its
// midnight, so that the sum is a TIMESTAMP keeping the added time, whatever
// the interval.
TEST_P(OdbcFunctionsRoadsTest, TimestampAddOfADateMarkerColumnOrExpressionKeepsTheAddedTime)
{
    const Stamp date{2024, 3, 1, 0, 0, 0, 0};
    std::vector<std::string> tables = {"(SELECT {d '2024-03-01'} AS d) dates"};
    if (Road::ENGINE != GetParam())
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text("CREATE TABLE tsadd_dates (d DATE)"), SQL_NTS)))
            << Error();
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLExecDirect(m_statement, Text("INSERT INTO tsadd_dates VALUES ({d '2024-03-01'})"), SQL_NTS)))
            << Error();
        tables.push_back("tsadd_dates");
    }
    for (const auto& interval : INTERVALS)
    {
        for (const int64_t count : {int64_t{5}, int64_t{-1}})
        {
            // The servers keep microseconds: a count of nanoseconds in whole
            // microseconds.
            const int64_t written = (Interval::FRAC_SECOND == interval.first) ? count * 1000 : count;
            const std::string head =
                "SELECT {fn TIMESTAMPADD(" + std::string(interval.second) + ", " + std::to_string(written) + ", ";
            const std::string expected = StampText(ExpectedAdd(interval.first, written, date));
            for (const bool prepared : {false, true})
            {
                EXPECT_EQ(expected, TimestampOfDateMarker(head + "?)}", {2024, 3, 1}, prepared))
                    << interval.second << (prepared ? " prepared" : " run at once");
            }
            for (const std::string& table : tables)
            {
                EXPECT_EQ(expected, TimestampOf(head + "d)} FROM " + table)) << interval.second << " " << table;
            }
            EXPECT_EQ(expected, TimestampOf(head + "CAST('2024-03-01' AS DATE))}")) << interval.second;
            EXPECT_EQ(expected, TimestampOf(head + "CAST({ts '2024-03-01 10:20:30'} AS DATE))}")) << interval.second;
        }
    }
    if (Road::ENGINE != GetParam())
    {
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text("DROP TABLE tsadd_dates"), SQL_NTS))) << Error();
    }
}

TEST_P(OdbcFunctionsRoadsTest, AMarkerInsideCoalesceOrNullIfIsCountedAndBoundOnce)
{
    const std::string names = "(SELECT 'Ada' AS name UNION ALL SELECT 'Grace' AS name) people";
    const std::vector<MarkerCase> cases = {
        {"SELECT COALESCE(?, 'dflt')", {"given"}, {"given"}},
        {"SELECT COALESCE(?, 'dflt')", {std::nullopt}, {"dflt"}},
        {"SELECT COALESCE(?, ?, 'x')", {std::nullopt, "second"}, {"second"}},
        {"SELECT NULLIF(?, 'a')", {"a"}, {"<null>"}},
        {"SELECT NULLIF(?, 'a')", {"b"}, {"b"}},
        {"SELECT NULLIF('b', ?)", {"b"}, {"<null>"}},
        {"SELECT COALESCE(NULLIF(?, 'skip'), 'none'), NULLIF(COALESCE(?, 'x'), 'x')", {"skip", "y"}, {"none|y"}},
        {"SELECT CASE WHEN ? BETWEEN 'a' AND 'c' THEN 'in' ELSE 'out' END", {"b"}, {"in"}},
        // The optional filter of report tools: a NULL compares the column to
        // itself.
        {"SELECT name FROM " + names + " WHERE name = COALESCE(?, name)", {"Ada"}, {"Ada"}},
        {"SELECT name FROM " + names + " WHERE name = COALESCE(?, name)", {std::nullopt}, {"Ada", "Grace"}},
        {"SELECT name FROM " + names + " WHERE 'Grace' = NULLIF(?, 'none') AND name BETWEEN ? AND 'H'",
         {"Grace", "B"}, {"Grace"}},
        {"SELECT COALESCE(?, name), name FROM " + names + " WHERE name = COALESCE(?, 'Ada')",
         {std::nullopt, std::nullopt}, {"Ada|Ada"}},
    };
    for (const MarkerCase& markerCase : cases)
    {
        EXPECT_EQ(markerCase.m_rows, RunWithMarkers(markerCase)) << markerCase.m_query;
    }
}

// NULLIF(a, b) is CASE WHEN a = b THEN NULL ELSE a END, so a marker as a
// takes b's type and so does the result; a marker inside COALESCE takes the
// type the other arguments agree on. Each marker is described, bound in the
// type described (as applications that bind by SQLDescribeParam do) and run.
TEST_P(OdbcFunctionsRoadsTest, AMarkerInsideNullIfOrCoalesceTakesTheOtherOperandsType)
{
    const std::string nums = "(SELECT 1 AS id, 'Ada' AS name UNION ALL SELECT 2 AS id, 'Grace' AS name) nums";
    const std::vector<TypedMarkerCase> cases = {
        // NULLIF of a marker and a number is that number's type.
        {"SELECT COALESCE(NULLIF(?, 0), -1)", {"0"}, {INTEGRAL}, {"-1"}},
        {"SELECT COALESCE(NULLIF(?, 0), -1)", {"7"}, {INTEGRAL}, {"7"}},
        {"SELECT COALESCE(NULLIF(?, 0), -1)", {std::nullopt}, {INTEGRAL}, {"-1"}},
        {"SELECT NULLIF(?, 0) + 1", {"4"}, {INTEGRAL}, {"5"}},
        {"SELECT {fn IFNULL(NULLIF(?, 0), -1)}", {"5"}, {INTEGRAL}, {"5"}},
        {"SELECT COALESCE(NULLIF(?, 0.5), 1.5)", {"0.5"}, {EXACT}, {"1.5"}},
        {"SELECT COALESCE(NULLIF(?, 0.5), 1.5)", {"2.5"}, {EXACT}, {"2.5"}},
        {"SELECT id, COALESCE(NULLIF(?, id), -1) FROM " + nums + " ORDER BY id", {"2"}, {INTEGRAL}, {"1|2", "2|-1"}},
        // The report tools' "0 means no filter".
        {"SELECT id FROM " + nums + " WHERE COALESCE(NULLIF(?, 0), id) = id ORDER BY id",
         {"0"},
         {INTEGRAL},
         {"1", "2"}},
        {"SELECT id FROM " + nums + " WHERE COALESCE(NULLIF(?, 0), id) = id ORDER BY id", {"2"}, {INTEGRAL}, {"2"}},
        {"SELECT NULLIF(id, ?) + 1 FROM " + nums + " ORDER BY id", {"1"}, {INTEGRAL}, {"<null>", "3"}},
        // COALESCE of a marker and text is text.
        {"SELECT COALESCE(?, 'dflt')", {"given"}, {TEXT}, {"given"}},
        {"SELECT COALESCE(?, 'dflt')", {std::nullopt}, {TEXT}, {"dflt"}},
        {"SELECT COALESCE(?, ?, 'x')", {std::nullopt, "second"}, {TEXT, TEXT}, {"second"}},
        {"SELECT name FROM " + nums + " WHERE name = COALESCE(?, name) ORDER BY name", {"Grace"}, {TEXT}, {"Grace"}},
        {"SELECT name FROM " + nums + " WHERE name = COALESCE(?, name) ORDER BY name",
         {std::nullopt},
         {TEXT},
         {"Ada", "Grace"}},
        {"SELECT COALESCE(NULLIF(?, 'skip'), 'none')", {"skip"}, {TEXT}, {"none"}},
        // The other arguments' common type, not the first one's.
        {"SELECT COALESCE(?, 1, 2.5)", {"3.5"}, {EXACT}, {"3.5"}},
        {"SELECT COALESCE(?, 2.5)", {"3.5"}, {EXACT}, {"3.5"}},
        // 1 beside 2.5 is widened to a DECIMAL of scale 1 (the server's
        // DECIMAL(11,1), as Spark does): its text shows that scale.
        {"SELECT COALESCE(?, 1, 2.5)", {std::nullopt}, {EXACT}, {"1.0"}},
        {"SELECT COALESCE(?, id) FROM " + nums + " ORDER BY id", {std::nullopt}, {INTEGRAL}, {"1", "2"}},
        // Selected values of markers only are text, as a selected marker is,
        // and so are NULLIF's markers compared with each other.
        {"SELECT COALESCE(?, ?)", {"3", std::nullopt}, {TEXT, TEXT}, {"3"}},
        {"SELECT CASE WHEN 1 = 1 THEN ? ELSE ? END", {"three", "four"}, {TEXT, TEXT}, {"three"}},
        {"SELECT NULLIF(?, ?)", {"3", "4"}, {TEXT, TEXT}, {"3"}},
    };
    for (const TypedMarkerCase& markerCase : cases)
    {
        EXPECT_EQ(markerCase.m_rows, RunAsDescribed(markerCase)) << markerCase.m_query;
    }
}

// A marker takes its type from where it stands: the other operand of its
// comparison or IN list, the typed neighbour of COALESCE, IFNULL, NULLIF and
// CASE values (and, where those are markers too, the place of the whole),
// the text function or "||" it is an argument of. Only markers with nothing
// typed around them are text of any length. Each is described, bound as
// described with text (as DBD::ODBC does), run, and its result columns are
// described alike after SQLPrepare and SQLExecute; "||" joins texts.
TEST_P(OdbcFunctionsRoadsTest, AMarkerTakesTheTypeOfWhereItStands)
{
    const std::string t = "(SELECT 1 AS i, 'Ada' AS s, {d '2024-01-02'} AS dt, {ts '2024-01-02 03:04:05'} AS ts "
                          "UNION ALL SELECT 0 AS i, 'Grace' AS s, {d '2024-03-04'} AS dt, "
                          "{ts '2024-03-04 05:06:07'} AS ts) t";
    const std::string from = " FROM " + t;
    const std::vector<TypedMarkerCase> cases = {
        // Nothing typed beside them: text.
        {"SELECT IFNULL(?, ?)", {std::nullopt, "second"}, {TEXT, TEXT}, {"second"}},
        {"SELECT {fn IFNULL(?, ?)}", {"first", "second"}, {TEXT, TEXT}, {"first"}},
        {"SELECT NULLIF(?, ?)", {"a", "b"}, {TEXT, TEXT}, {"a"}},
        {"SELECT NULLIF(?, ?)", {"a", "a"}, {TEXT, TEXT}, {"<null>"}},
        {"SELECT i" + from + " WHERE ? = ? ORDER BY i", {"a", "a"}, {TEXT, TEXT}, {"0", "1"}},
        {"SELECT s" + from + " WHERE ? = ?", {"a", "b"}, {TEXT, TEXT}, {}},
        {"SELECT i" + from + " WHERE ? IN (?, ?) ORDER BY i", {"b", "a", "b"}, {TEXT, TEXT, TEXT}, {"0", "1"}},
        // "||" and text functions take text.
        {"SELECT CASE WHEN i > 0 THEN ? ELSE ? END || 'x'" + from + " ORDER BY i",
         {"p", "n"},
         {TEXT, TEXT},
         {"nx", "px"}},
        {"SELECT COALESCE(?, ?) || s" + from + " ORDER BY i",
         {std::nullopt, "Dr "},
         {TEXT, TEXT},
         {"Dr Grace", "Dr Ada"}},
        {"SELECT ? || ?", {"12", "3"}, {TEXT, TEXT}, {"123"}},
        {"SELECT {fn UCASE(COALESCE(?, ?))}", {std::nullopt, "abc"}, {TEXT, TEXT}, {"ABC"}},
        {"SELECT {fn LENGTH(NULLIF(?, ?))}", {"abcd", "x"}, {TEXT, TEXT}, {"4"}},
        // The other operand types a CASE of markers, and so its markers.
        {"SELECT i" + from + " WHERE s = COALESCE(?, ?)", {std::nullopt, "Ada"}, {TEXT, TEXT}, {"1"}},
        {"SELECT i" + from + " WHERE s = IFNULL(?, ?)", {"Grace", "Ada"}, {TEXT, TEXT}, {"0"}},
        {"SELECT i" + from + " WHERE s = CASE WHEN i > 0 THEN ? ELSE ? END ORDER BY i",
         {"Ada", "Grace"},
         {TEXT, TEXT},
         {"0", "1"}},
        {"SELECT i" + from + " WHERE s = NULLIF(?, ?)", {"Grace", "x"}, {TEXT, TEXT}, {"0"}},
        {"SELECT i" + from + " WHERE s IN (COALESCE(?, ?), ?) ORDER BY i",
         {std::nullopt, "Ada", "Grace"},
         {TEXT, TEXT, TEXT},
         {"0", "1"}},
        {"SELECT i" + from + " WHERE dt = CASE WHEN i > 0 THEN ? ELSE ? END ORDER BY i",
         {"2024-01-02", "2024-03-04"},
         {DATE, DATE},
         {"0", "1"}},
        {"SELECT i" + from + " WHERE dt = COALESCE(?, ?)", {std::nullopt, "2024-03-04"}, {DATE, DATE}, {"0"}},
        {"SELECT i" + from + " WHERE ts = COALESCE(?, ?)",
         {"2024-01-02 03:04:05", std::nullopt},
         {TIMESTAMP, TIMESTAMP},
         {"1"}},
        {"SELECT i" + from + " WHERE COALESCE(?, ?) = i", {std::nullopt, "1"}, {INTEGRAL, INTEGRAL}, {"1"}},
        {"SELECT i" + from + " WHERE i = NULLIF(?, ?)", {"0", "1"}, {INTEGRAL, INTEGRAL}, {"0"}},
    };
    for (const TypedMarkerCase& markerCase : cases)
    {
        EXPECT_EQ(markerCase.m_rows, RunAsDescribedBeforeAndAfter(markerCase)) << markerCase.m_query;
    }
}

// The engine refuses the escape: its reason is the refusal, and the text
// as written, which the server cannot read, never reaches it.
TEST_P(OdbcFunctionsRoadsTest, AnEscapeTheEngineRefusesIsRefusedWithoutTheServer)
{
    if (Road::ENGINE == GetParam())
    {
        GTEST_SKIP() << "the engine's own driver has no server to refuse the text";
    }
    // The statement, the engine's reason (its component and text).
    const struct
    {
        std::string m_text;
        std::string m_component;
        std::string m_reason;
    } statements[] = {
        {"SELECT {fn NOSUCHFN(1)}", "[SQLEngine]", "NOSUCHFN"},
        {"SELECT { FN nosuchfn (1) }", "[SQLEngine]", "nosuchfn"},
        {"SELECT {fn NOSUCHFN(1)} FROM (SELECT 1 AS x) AS q WHERE q.x = ?", "[SQLEngine]", "NOSUCHFN"},
        // A date escape that is no date: the support layer reads the
        // engine's literals.
        {"SELECT {d 'not-a-date'}", "[Support]", "Invalid date format: \"not-a-date\""},
    };
    for (const auto& statement : statements)
    {
        for (const bool prepared : {false, true})
        {
            const size_t before = m_server->Calls().size();
            const SQLRETURN refused =
                prepared ? (SQL_SUCCEEDED(SQLPrepare(m_statement, Text(statement.m_text), SQL_NTS))
                                ? SQLExecute(m_statement)
                                : SQL_ERROR)
                         : SQLExecDirect(m_statement, Text(statement.m_text), SQL_NTS);
            ASSERT_EQ(SQL_ERROR, refused) << statement.m_text;
            const Diagnostic first = DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
            const Diagnostic second = DiagnosticOf(SQL_HANDLE_STMT, m_statement, 2);
            EXPECT_NE(std::string::npos, first.m_message.find(statement.m_component))
                << prepared << " " << first.m_message;
            EXPECT_NE(std::string::npos, first.m_message.find(statement.m_reason))
                << prepared << " " << first.m_message;
            EXPECT_EQ("<none>", second.m_state) << prepared << " " << second.m_message;
            for (size_t call = before; call < m_server->Calls().size(); ++call)
            {
                EXPECT_EQ(std::string::npos, m_server->Calls()[call].statement.find('{'))
                    << m_server->Calls()[call].statement;
            }
            SQLFreeStmt(m_statement, SQL_CLOSE);
        }
    }
    // The engine takes the escape and the server refuses the generated
    // text: the text as written, escape and all, is not sent after it.
    const size_t before = m_server->Calls().size();
    ASSERT_EQ(SQL_ERROR, SQLExecDirect(m_statement, Text("SELECT {fn UCASE('a')} AS u INTERSECT ALL SELECT 'A' AS u"),
                                       SQL_NTS));
    const Diagnostic refusal = DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
    EXPECT_NE(std::string::npos, refusal.m_message.find("Syntax error at or near 'ALL'")) << refusal.m_message;
    EXPECT_EQ("<none>", DiagnosticOf(SQL_HANDLE_STMT, m_statement, 2).m_state);
    ASSERT_LT(before, m_server->Calls().size()) << "the generated text never reached the server";
    for (size_t call = before; call < m_server->Calls().size(); ++call)
    {
        EXPECT_EQ(std::string::npos, m_server->Calls()[call].statement.find('{')) << m_server->Calls()[call].statement;
    }
    SQLFreeStmt(m_statement, SQL_CLOSE);
}

// A CONVERT escape the driver cannot write for the server (to a type it
// lacks, or one ODBC's CONVERT does not make) is refused by the driver with
// a message naming the conversion, with and without a marker, and the text
// as written never reaches the server.
TEST_P(OdbcFunctionsRoadsTest, AnUntranslatableConvertIsRefusedWithoutTheServer)
{
    if (Road::ENGINE == GetParam())
    {
        GTEST_SKIP() << "the engine's own driver has no server";
    }
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text("CREATE TABLE IF NOT EXISTS conv (ts TIMESTAMP, s STRING)"),
                                            SQL_NTS)));
    SQLFreeStmt(m_statement, SQL_CLOSE);
    const struct
    {
        std::string m_text;
        std::string m_state;
        std::string m_reason;
    } statements[] = {
        {"SELECT {fn CONVERT(ts, SQL_TIME)} FROM conv", "07006", "to SQL_TIME"},
        {"SELECT {fn CONVERT({t '10:11:12'}, SQL_TIME)}", "07006", "to SQL_TIME"},
        {"SELECT {fn CONVERT(s, SQL_GUID)} FROM conv", "HY000", "the conversion to SQL_GUID"},
    };
    for (const auto& statement : statements)
    {
        for (const std::string& text : {statement.m_text, statement.m_text + " WHERE 1 = ?"})
        {
            if ((std::string::npos == text.find("FROM")) && (std::string::npos != text.find('?')))
            {
                continue;
            }
            const size_t before = m_server->Calls().size();
            const bool isPrepared = SQL_SUCCEEDED(SQLPrepare(m_statement, Text(text), SQL_NTS));
            EXPECT_FALSE(isPrepared && SQL_SUCCEEDED(SQLExecute(m_statement))) << text;
            const Diagnostic first = DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
            EXPECT_EQ(statement.m_state, first.m_state) << text << ": " << first.m_message;
            EXPECT_NE(std::string::npos, first.m_message.find(statement.m_reason)) << text << ": " << first.m_message;
            for (size_t call = before; call < m_server->Calls().size(); ++call)
            {
                EXPECT_EQ(std::string::npos, m_server->Calls()[call].statement.find('{'))
                    << m_server->Calls()[call].statement;
            }
            SQLFreeStmt(m_statement, SQL_CLOSE);
        }
    }
}

// Statements outside the engine's grammar (the server's own, a misspelt
// one), or calling by its own name a function the engine does not know,
// that the server refuses too: the server's refusal, which names the cause,
// is the first record, the engine's refusal the second.
TEST_P(OdbcFunctionsRoadsTest, WhenTheEngineCannotParseOrKnowTheServersCauseComesFirst)
{
    if (Road::ENGINE == GetParam())
    {
        GTEST_SKIP() << "the engine's own driver has no server to refuse the text";
    }
    const struct
    {
        std::string m_text;
        std::string m_state;
        std::string m_cause;
        std::string m_engineRefusal;
    } statements[] = {
        {"SHOW TABLES IN nosuchdb", "42704", "[SCHEMA_NOT_FOUND]", "[SQLEngine] (4164)"},
        {"COMMIT", "42000", "Operation not allowed: COMMIT", "[SQLEngine] (4164)"},
        {"BEGIN", "42601", "[PARSE_SYNTAX_ERROR] Syntax error at or near 'BEGIN'", "[SQLEngine] (4164)"},
        {"SELEC 1", "42601", "[PARSE_SYNTAX_ERROR] Syntax error at or near 'SELEC'", "[SQLEngine] (4164)"},
        {"SELECT NOSUCHFN(1)", "42000", "no such function: NOSUCHFN", "Unknown scalar function NOSUCHFN."},
        // The engine stops at the first call it does not know; the server
        // has that one and fails on another.
        {"SELECT array(1, 2) AS a, map('k', 1) AS m, named_struct('x', 1) AS s", "42000",
         "no such function: named_struct", "Unknown scalar function array."},
    };
    for (const auto& statement : statements)
    {
        for (const bool prepared : {false, true})
        {
            SCOPED_TRACE(statement.m_text + (prepared ? " prepared" : " direct"));
            const SQLRETURN refused =
                prepared ? (SQL_SUCCEEDED(SQLPrepare(m_statement, Text(statement.m_text), SQL_NTS))
                                ? SQLExecute(m_statement)
                                : SQL_ERROR)
                         : SQLExecDirect(m_statement, Text(statement.m_text), SQL_NTS);
            ASSERT_EQ(SQL_ERROR, refused);
            const Diagnostic first = DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
            const Diagnostic second = DiagnosticOf(SQL_HANDLE_STMT, m_statement, 2);
            EXPECT_EQ(statement.m_state, first.m_state) << first.m_message;
            EXPECT_NE(std::string::npos, first.m_message.find("[FerrowODBC]")) << first.m_message;
            EXPECT_NE(std::string::npos, first.m_message.find(statement.m_cause)) << first.m_message;
            EXPECT_EQ("42000", second.m_state) << second.m_message;
            EXPECT_NE(std::string::npos, second.m_message.find(statement.m_engineRefusal)) << second.m_message;
            EXPECT_EQ("<none>", DiagnosticOf(SQL_HANDLE_STMT, m_statement, 3).m_state);
            SQLFreeStmt(m_statement, SQL_CLOSE);
        }
    }
}

// The server takes no parameter markers: a statement with some that the
// engine refused (a table it does not find) fails at prepare with the
// engine's reason, not with a count of no markers or the server's syntax
// error at the first `?`; a `?` inside a literal is no marker.
TEST_P(OdbcFunctionsRoadsTest, AStatementWithMarkersTheEngineRefusesFailsAtPrepareWithItsReason)
{
    if (Road::ENGINE == GetParam())
    {
        GTEST_SKIP() << "the engine's own driver has no server road to fall back to";
    }
    for (const char* text : {"INSERT INTO no_such_table VALUES (?)", "SELECT c_int FROM no_such_table WHERE c_int = ?",
                             "SELECT c_int FROM no_such_table WHERE c_int IN (1,?)"})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(SQL_ERROR, SQLPrepare(m_statement, Text(text), SQL_NTS));
        const Diagnostic first = DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
        EXPECT_EQ("42S02", first.m_state) << first.m_message;
        EXPECT_NE(std::string::npos, first.m_message.find("no_such_table")) << first.m_message;
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
    // Without a marker the server still has the last word.
    ASSERT_EQ(SQL_ERROR, SQLExecDirect(m_statement, Text("SELECT c_int FROM no_such_table WHERE c_int = '?'"), SQL_NTS));
    EXPECT_EQ("42P01", DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).m_state);
}

// A value the engine converts itself, outside any result column or
// parameter, names no column and no row rather than "-1".
TEST_P(OdbcFunctionsRoadsTest, AnOutOfRangeValueTheEngineConvertsNamesNoColumnOrRow)
{
    if (Road::ENGINE != GetParam())
    {
        GTEST_SKIP() << "the server computes the conversion on its roads";
    }
    // The engine converts when the value is read.
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT CAST(99999 AS SMALLINT)"), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    char text[32] = {};
    SQLLEN length = 0;
    ASSERT_EQ(SQL_ERROR, SQLGetData(m_statement, 1, SQL_C_CHAR, text, sizeof text, &length));
    const Diagnostic first = DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
    EXPECT_EQ("22003", first.m_state) << first.m_message;
    EXPECT_EQ("[Tavro][Support] (3132) Numeric value out of range.", first.m_message);
}

INSTANTIATE_TEST_SUITE_P(Roads, OdbcFunctionsRoadsTest,
                         ::testing::Values(Road::ENGINE, Road::TRANSLATED, Road::TRANSLATED_WITHOUT_FALLBACK),
                         RoadName);

} // namespace
