// drune_client_soci SERVER LIBRARY MESSAGES_DIR: SOCI's ODBC back end (as
// C++ applications use it) through unixODBC and the product library, against
// ferrow-hs2-server run here as a child at a free port, with ODBC files and a
// HOME of its own.
//
// Connects by DSN and by connection string; the catalog as SOCI asks for it
// (its table-name and column queries, Spark's SHOW TABLES, the columns a
// rowset<row> describes); a prepared INSERT of every type SOCI binds with
// indicators, row by row (use) and as one array (vectors), read back cell by
// cell through into, rowset<row> and vectors with the C++ types SOCI gives;
// a result of 100,000 rows; a server error's SQLSTATE; transactions as
// session::begin and soci::transaction drive them; an array of 10,000 rows
// of text up to 100,000 characters, at memory bounded by the data.
#include "client_environment.h"
#include "client_texts.h"

#include <soci/odbc/soci-odbc.h>
#include <soci/soci.h>

#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using FerrowClients::ClientEnvironment;
using FerrowClients::TextOf;

// The DSN as SOCI users start from it, and one whose STRING columns are
// described long enough for the long texts: SOCI binds a text column with a
// buffer of the described size (see LongText below).
const char kDsn[] = "FerrowSoci";
const char kLongDsn[] = "FerrowSociLong";
const int kRows = 100000;
const std::string kCounting = FerrowClients::CountingQuery(kRows);

std::unique_ptr<ClientEnvironment> g_environment;

std::string DsnString(const char* in_dsn = kDsn)
{
    return std::string("DSN=") + in_dsn;
}

// The pieces of text in one string.
const std::string kPiece = "\xc3\xa9\xe2\x82\xac\xd0\xb6\xe8\xaa\x9e\xf0\x9d\x84\x9e";

std::tm Moment(int in_year, int in_month, int in_day, int in_hour = 0, int in_minute = 0, int in_second = 0)
{
    std::tm moment{};
    moment.tm_year = in_year - 1900;
    moment.tm_mon = in_month - 1;
    moment.tm_mday = in_day;
    moment.tm_hour = in_hour;
    moment.tm_min = in_minute;
    moment.tm_sec = in_second;
    return moment;
}

bool SameMoment(const std::tm& in_a, const std::tm& in_b)
{
    return in_a.tm_year == in_b.tm_year && in_a.tm_mon == in_b.tm_mon && in_a.tm_mday == in_b.tm_mday &&
           in_a.tm_hour == in_b.tm_hour && in_a.tm_min == in_b.tm_min && in_a.tm_sec == in_b.tm_sec;
}

// One row of the table of every type; a NULL is an empty optional. SOCI has
// no 8-bit integer (a char is one character of text): TINYINT is bound as
// short. It has no decimal type either: a DECIMAL is bound as its text.
struct ValueRow
{
    int id;
    std::optional<short> tiny;
    std::optional<short> small;
    std::optional<int> integer;
    std::optional<long long> big;
    std::optional<double> real;
    std::optional<std::string> decimal;
    std::optional<std::string> text;
    std::optional<std::tm> date;
    std::optional<std::tm> timestamp;
};

const std::string kLongestDecimal = "-1234567890123456789012.345678";

std::vector<ValueRow> RowsToInsert()
{
    return {
        {1, -128, -32768, std::numeric_limits<int>::min(), std::numeric_limits<long long>::min(), 1.5, kLongestDecimal,
         TextOf(0), Moment(2024, 2, 29), Moment(2024, 2, 29, 12, 34, 56)},
        {2, 127, 32767, std::numeric_limits<int>::max(), std::numeric_limits<long long>::max(), 1.7976931348623157e308,
         "1234567890123456789012.345678", TextOf(1), Moment(1970, 1, 1), Moment(1999, 12, 31, 23, 59, 59)},
        {3, 0, 1, 2, 4294967296LL, -2.5e-300, "0.000001", TextOf(300), Moment(1, 1, 1), Moment(2038, 1, 19, 3, 14, 8)},
        {4, 1, 2, 3, -4294967297LL, 5e-324, "9999999999999999999999.999999", TextOf(100000), Moment(9999, 12, 31),
         Moment(1900, 3, 1)},
        {5, {}, {}, {}, {}, {}, {}, {}, {}, {}},
    };
}

const char kValuesTable[] = "soci_values";
const std::string kInsert = std::string("INSERT INTO ") + kValuesTable +
                            " VALUES (:id, :tiny, :small, :int, :big, :dbl, :dec, :text, :date, :ts)";
// The ids of the rows inserted as one array are these plus 10.
const int kArrayOffset = 10;

template <typename T>
soci::indicator IndicatorOf(const std::optional<T>& in_value)
{
    return in_value ? soci::i_ok : soci::i_null;
}

template <typename T>
std::optional<T> ValueOf(const T& in_value, soci::indicator in_indicator)
{
    return in_indicator == soci::i_null ? std::optional<T>() : std::optional<T>(in_value);
}

// The variables a prepared statement is bound to, with their indicators.
struct BoundRow
{
    int id = 0;
    short tiny = 0, small = 0;
    int integer = 0;
    long long big = 0;
    double real = 0;
    std::string decimal, text;
    std::tm date{}, timestamp{};
    soci::indicator tinyInd = soci::i_ok, smallInd = soci::i_ok, integerInd = soci::i_ok, bigInd = soci::i_ok,
                    realInd = soci::i_ok, decimalInd = soci::i_ok, textInd = soci::i_ok, dateInd = soci::i_ok,
                    timestampInd = soci::i_ok;

    void Assign(const ValueRow& in_row, int in_offset)
    {
        id = in_row.id + in_offset;
        tiny = in_row.tiny.value_or(0), tinyInd = IndicatorOf(in_row.tiny);
        small = in_row.small.value_or(0), smallInd = IndicatorOf(in_row.small);
        integer = in_row.integer.value_or(0), integerInd = IndicatorOf(in_row.integer);
        big = in_row.big.value_or(0), bigInd = IndicatorOf(in_row.big);
        real = in_row.real.value_or(0), realInd = IndicatorOf(in_row.real);
        decimal = in_row.decimal.value_or(""), decimalInd = IndicatorOf(in_row.decimal);
        text = in_row.text.value_or(""), textInd = IndicatorOf(in_row.text);
        date = in_row.date.value_or(std::tm{}), dateInd = IndicatorOf(in_row.date);
        timestamp = in_row.timestamp.value_or(std::tm{}), timestampInd = IndicatorOf(in_row.timestamp);
    }

    ValueRow Read() const
    {
        return {id,
                ValueOf(tiny, tinyInd),
                ValueOf(small, smallInd),
                ValueOf(integer, integerInd),
                ValueOf(big, bigInd),
                ValueOf(real, realInd),
                ValueOf(decimal, decimalInd),
                ValueOf(text, textInd),
                ValueOf(date, dateInd),
                ValueOf(timestamp, timestampInd)};
    }
};

void ExpectTm(const std::optional<std::tm>& in_expected, const std::optional<std::tm>& in_got,
              const std::string& in_cell)
{
    ASSERT_EQ(in_expected.has_value(), in_got.has_value()) << in_cell;
    if (in_expected)
    {
        EXPECT_TRUE(SameMoment(*in_expected, *in_got))
            << in_cell << ": " << in_got->tm_year + 1900 << "-" << in_got->tm_mon + 1 << "-" << in_got->tm_mday << " "
            << in_got->tm_hour << ":" << in_got->tm_min << ":" << in_got->tm_sec;
    }
}

// One row, cell by cell. The doubles compare exactly: the driver sends
// them in their shortest exact form.
void ExpectRow(const ValueRow& in_expected, const ValueRow& in_got, const std::string& in_label)
{
    EXPECT_EQ(in_expected.id, in_got.id) << in_label;
    EXPECT_EQ(in_expected.tiny, in_got.tiny) << in_label << " c_tiny";
    EXPECT_EQ(in_expected.small, in_got.small) << in_label << " c_small";
    EXPECT_EQ(in_expected.integer, in_got.integer) << in_label << " c_int";
    EXPECT_EQ(in_expected.big, in_got.big) << in_label << " c_big";
    EXPECT_EQ(in_expected.real, in_got.real) << in_label << " c_double";
    EXPECT_EQ(in_expected.decimal, in_got.decimal) << in_label << " c_decimal";
    ASSERT_EQ(in_expected.text.has_value(), in_got.text.has_value()) << in_label << " c_text";
    if (in_expected.text)
    {
        EXPECT_EQ(in_expected.text->size(), in_got.text->size()) << in_label << " c_text bytes";
        EXPECT_TRUE(*in_expected.text == *in_got.text) << in_label << " c_text";
    }
    ExpectTm(in_expected.date, in_got.date, in_label + " c_date");
    ExpectTm(in_expected.timestamp, in_got.timestamp, in_label + " c_timestamp");
}

// SOCI binds a DECIMAL(28,6) column into std::string with a buffer of the
// column size and one byte more, which leaves no room for a sign and a
// point: the driver fills what fits and returns 01004 (as the SQLite ODBC
// driver does), and SOCI takes the cut text as the value. Its users read a
// decimal as text through a cast wide enough for it.
const char kSelectValues[] =
    "SELECT id, c_tiny, c_small, c_int, c_big, c_double, CAST(c_decimal AS VARCHAR(40)) AS c_decimal, c_text, "
    "c_date, c_timestamp FROM soci_values";

// The table of every type, filled once by each way of inserting; the cases
// read it back.
class Values : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_session = std::make_unique<soci::session>("odbc", DsnString(kLongDsn));
        *s_session << "DROP TABLE IF EXISTS " << kValuesTable;
        *s_session << "CREATE TABLE " << kValuesTable
                   << " (id INT, c_tiny TINYINT, c_small SMALLINT, c_int INT, c_big BIGINT, c_double DOUBLE, "
                      "c_decimal DECIMAL(28,6), c_text STRING, c_date DATE, c_timestamp TIMESTAMP)";
        InsertRowByRow();
        InsertAsOneArray();
    }

    static void TearDownTestSuite()
    {
        *s_session << "DROP TABLE " << kValuesTable;
        s_session.reset();
    }

    // One prepared statement, executed once per row with its variables
    // assigned anew.
    static void InsertRowByRow()
    {
        BoundRow bound;
        soci::statement insert =
            (s_session->prepare << kInsert, soci::use(bound.id), soci::use(bound.tiny, bound.tinyInd),
             soci::use(bound.small, bound.smallInd), soci::use(bound.integer, bound.integerInd),
             soci::use(bound.big, bound.bigInd), soci::use(bound.real, bound.realInd),
             soci::use(bound.decimal, bound.decimalInd), soci::use(bound.text, bound.textInd),
             soci::use(bound.date, bound.dateInd), soci::use(bound.timestamp, bound.timestampInd));
        for (const ValueRow& row : RowsToInsert())
        {
            bound.Assign(row, 0);
            insert.execute(true);
        }
    }

    // Vectors with vectors of indicators: SOCI binds them as one array of
    // parameter sets (column-wise, text at the width of the longest value).
    static void InsertAsOneArray()
    {
        std::vector<int> ids;
        std::vector<short> tiny, small;
        std::vector<int> integer;
        std::vector<long long> big;
        std::vector<double> real;
        std::vector<std::string> decimal, text;
        std::vector<std::tm> date, timestamp;
        std::vector<soci::indicator> tinyInd, smallInd, integerInd, bigInd, realInd, decimalInd, textInd, dateInd,
            timestampInd;
        for (const ValueRow& row : RowsToInsert())
        {
            ids.push_back(row.id + kArrayOffset);
            tiny.push_back(row.tiny.value_or(0)), tinyInd.push_back(IndicatorOf(row.tiny));
            small.push_back(row.small.value_or(0)), smallInd.push_back(IndicatorOf(row.small));
            integer.push_back(row.integer.value_or(0)), integerInd.push_back(IndicatorOf(row.integer));
            big.push_back(row.big.value_or(0)), bigInd.push_back(IndicatorOf(row.big));
            real.push_back(row.real.value_or(0)), realInd.push_back(IndicatorOf(row.real));
            decimal.push_back(row.decimal.value_or("")), decimalInd.push_back(IndicatorOf(row.decimal));
            text.push_back(row.text.value_or("")), textInd.push_back(IndicatorOf(row.text));
            date.push_back(row.date.value_or(std::tm{})), dateInd.push_back(IndicatorOf(row.date));
            timestamp.push_back(row.timestamp.value_or(std::tm{})), timestampInd.push_back(IndicatorOf(row.timestamp));
        }
        *s_session << kInsert, soci::use(ids), soci::use(tiny, tinyInd), soci::use(small, smallInd),
            soci::use(integer, integerInd), soci::use(big, bigInd), soci::use(real, realInd),
            soci::use(decimal, decimalInd), soci::use(text, textInd), soci::use(date, dateInd),
            soci::use(timestamp, timestampInd);
    }

    // Each row by a prepared SELECT, into variables with indicators.
    static std::vector<ValueRow> ReadByInto(int in_offset)
    {
        BoundRow bound;
        int id = 0;
        soci::statement select = (s_session->prepare << kSelectValues << " WHERE id = :id", soci::into(bound.id),
                                  soci::into(bound.tiny, bound.tinyInd), soci::into(bound.small, bound.smallInd),
                                  soci::into(bound.integer, bound.integerInd), soci::into(bound.big, bound.bigInd),
                                  soci::into(bound.real, bound.realInd), soci::into(bound.decimal, bound.decimalInd),
                                  soci::into(bound.text, bound.textInd), soci::into(bound.date, bound.dateInd),
                                  soci::into(bound.timestamp, bound.timestampInd), soci::use(id));
        std::vector<ValueRow> rows;
        for (const ValueRow& row : RowsToInsert())
        {
            id = row.id + in_offset;
            EXPECT_TRUE(select.execute(true)) << "row " << id;
            rows.push_back(bound.Read());
        }
        return rows;
    }

    static std::vector<ValueRow> Expected(int in_offset)
    {
        std::vector<ValueRow> rows = RowsToInsert();
        for (ValueRow& row : rows)
        {
            row.id += in_offset;
        }
        return rows;
    }

    static void ExpectRows(const std::vector<ValueRow>& in_got, int in_offset, const std::string& in_way)
    {
        const std::vector<ValueRow> expected = Expected(in_offset);
        ASSERT_EQ(expected.size(), in_got.size()) << in_way;
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            ExpectRow(expected[i], in_got[i], in_way + " row " + std::to_string(expected[i].id));
        }
    }

    static std::unique_ptr<soci::session> s_session;
};

std::unique_ptr<soci::session> Values::s_session;

TEST_F(Values, InsertedRowByRowReadBackByIntoWithIndicators)
{
    ExpectRows(ReadByInto(0), 0, "use, into");
}

TEST_F(Values, InsertedAsOneArrayReadBackByIntoWithIndicators)
{
    ExpectRows(ReadByInto(kArrayOffset), kArrayOffset, "vector use, into");
}

template <typename T>
std::optional<T> Cell(const soci::row& in_row, std::size_t in_column)
{
    return in_row.get_indicator(in_column) == soci::i_null ? std::optional<T>() : in_row.get<T>(in_column);
}

TEST_F(Values, ARowsetOfRowsHoldsEachCellAsItsSociType)
{
    // A row takes each column as the type its description maps to: every
    // integer up to INT as int, BIGINT as long long, DOUBLE and the text of
    // the cast decimal as double and string, DATE and TIMESTAMP as std::tm.
    const std::vector<soci::data_type> types = {
        soci::dt_integer, soci::dt_integer, soci::dt_integer, soci::dt_integer, soci::dt_long_long,
        soci::dt_double,  soci::dt_string,  soci::dt_string,  soci::dt_date,    soci::dt_date};
    soci::rowset<soci::row> rows = (s_session->prepare << kSelectValues << " ORDER BY id");
    std::vector<ValueRow> got;
    for (const soci::row& row : rows)
    {
        ASSERT_EQ(types.size(), row.size());
        for (std::size_t i = 0; i < types.size(); ++i)
        {
            EXPECT_EQ(types[i], row.get_properties(i).get_data_type()) << row.get_properties(i).get_name();
        }
        EXPECT_EQ("c_decimal", row.get_properties(6).get_name());
        const std::optional<int> tiny = Cell<int>(row, 1), small = Cell<int>(row, 2);
        got.push_back({row.get<int>(0), tiny ? std::optional<short>(static_cast<short>(*tiny)) : std::nullopt,
                       small ? std::optional<short>(static_cast<short>(*small)) : std::nullopt, Cell<int>(row, 3),
                       Cell<long long>(row, 4), Cell<double>(row, 5), Cell<std::string>(row, 6),
                       Cell<std::string>(row, 7), Cell<std::tm>(row, 8), Cell<std::tm>(row, 9)});
    }
    ASSERT_EQ(2 * RowsToInsert().size(), got.size());
    const std::size_t half = RowsToInsert().size();
    ExpectRows(std::vector<ValueRow>(got.begin(), got.begin() + half), 0, "rowset");
    ExpectRows(std::vector<ValueRow>(got.begin() + half, got.end()), kArrayOffset, "rowset");
}

TEST_F(Values, VectorsReadTheRowsInOneFetch)
{
    // Bulk into: every column but the text, whose buffer SOCI sizes for
    // each row at the described length (100 MB a row past 8,000 characters).
    std::vector<int> ids(20), integer(20);
    std::vector<long long> big(20);
    std::vector<double> real(20);
    std::vector<std::string> decimal(20);
    std::vector<std::tm> date(20);
    std::vector<soci::indicator> integerInd(20), bigInd(20), realInd(20), decimalInd(20), dateInd(20);
    *s_session << "SELECT id, c_int, c_big, c_double, CAST(c_decimal AS VARCHAR(40)), c_date FROM " << kValuesTable
               << " ORDER BY id",
        soci::into(ids), soci::into(integer, integerInd), soci::into(big, bigInd), soci::into(real, realInd),
        soci::into(decimal, decimalInd), soci::into(date, dateInd);
    const std::vector<ValueRow> inserted = RowsToInsert();
    ASSERT_EQ(2 * inserted.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        const ValueRow& want = inserted[i % inserted.size()];
        const std::string cell = "row " + std::to_string(ids[i]);
        EXPECT_EQ(want.id + (i < inserted.size() ? 0 : kArrayOffset), ids[i]);
        EXPECT_EQ(want.integer, ValueOf(integer[i], integerInd[i])) << cell;
        EXPECT_EQ(want.big, ValueOf(big[i], bigInd[i])) << cell;
        EXPECT_EQ(want.real, ValueOf(real[i], realInd[i])) << cell;
        EXPECT_EQ(want.decimal, ValueOf(decimal[i], decimalInd[i])) << cell;
        ExpectTm(want.date, ValueOf(date[i], dateInd[i]), cell + " c_date");
    }
}

TEST_F(Values, ADecimalReadAsTextIsCutToSocisBufferOfTheColumnSize)
{
    // SOCI's own limit (see kSelectValues): 28 bytes for 30 characters, the
    // driver's 01004 not passed on. The server holds every digit.
    std::string cut, whole;
    *s_session << "SELECT c_decimal, CAST(c_decimal AS VARCHAR(40)) FROM " << kValuesTable << " WHERE id = 1",
        soci::into(cut), soci::into(whole);
    EXPECT_EQ(kLongestDecimal, whole);
    EXPECT_EQ(kLongestDecimal.substr(0, 28), cut);
}

TEST_F(Values, TheServerHoldsCharactersNotBytes)
{
    std::vector<int> ids(4);
    std::vector<long long> lengths(4);
    *s_session << "SELECT id, length(c_text) FROM " << kValuesTable << " WHERE id <= 4 ORDER BY id", soci::into(ids),
        soci::into(lengths);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), ids);
    EXPECT_EQ((std::vector<long long>{0, 1, 300, 100000}), lengths);
}

TEST(LongText, ATextLongerThanItsDescribedLengthIsCutBySoci)
{
    // SOCI's own limit: into(std::string) binds a buffer of the described
    // length and one byte more (100 MB from 8,000 on) and takes the
    // driver's 01004 for the whole value, as with the SQLite ODBC driver. A
    // STRING is described at DefaultStringColumnLength (255 by default): its
    // users set the length their texts need.
    const std::string query = "SELECT repeat('y', 300)";
    std::string cut, whole;
    soci::session plain("odbc", DsnString());
    plain << query, soci::into(cut);
    EXPECT_EQ(std::string(255, 'y'), cut);
    soci::session longer("odbc", DsnString(kLongDsn));
    longer << query, soci::into(whole);
    EXPECT_EQ(std::string(300, 'y'), whole);
}

TEST(Connecting, ByDsnByConnectionStringAndByConnectionParameters)
{
    const std::vector<std::pair<std::string, std::function<soci::session*()>>> ways = {
        {"DSN", [] { return new soci::session("odbc", DsnString()); }},
        {"connection string", [] { return new soci::session(soci::odbc, g_environment->DriverConnectionString()); }},
        {"connection parameters", [] { return new soci::session(soci::connection_parameters("odbc", DsnString())); }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.first);
        std::unique_ptr<soci::session> session(way.second());
        int integer = 0;
        std::string text;
        *session << "SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL", soci::into(integer),
            soci::into(text);
        EXPECT_EQ(2147483647, integer);
        EXPECT_EQ("Spark text", text);
        EXPECT_EQ("odbc", session->get_backend_name());
        EXPECT_TRUE(session->is_connected());
        // SOCI knows the product by SQL_DBMS_NAME; Spark SQL is none of its
        // own list.
        auto* backend = static_cast<soci::odbc_session_backend*>(session->get_backend());
        EXPECT_EQ(soci::odbc_session_backend::prod_unknown, backend->get_database_product());
    }
}

TEST(Connecting, AnUnknownDsnIsRefusedByTheDriverManager)
{
    try
    {
        soci::session session("odbc", "DSN=NoSuchDsn");
        FAIL() << "connected to an unknown DSN";
    }
    catch (const soci::odbc_soci_error& error)
    {
        EXPECT_STREQ("IM002", reinterpret_cast<const char*>(error.odbc_error_code()));
    }
}

std::string ErrorState(const soci::odbc_soci_error& in_error)
{
    return reinterpret_cast<const char*>(in_error.odbc_error_code());
}

TEST(Catalog, SocisTableAndColumnQueriesAskAnInformationSchemaSparkHasNot)
{
    // SOCI's ODBC back end has no catalog call of its own: get_table_names()
    // and prepare_column_descriptions() send the standard information_schema
    // queries (SQLTables and SQLColumns are never called), which Spark, like
    // the SQLite ODBC driver's database, has not. The driver passes the
    // server's refusal on.
    soci::session session("odbc", DsnString());
    std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"get_table_names",
         [&] {
             std::string name;
             session.get_table_names(), soci::into(name);
         }},
        {"prepare_column_descriptions",
         [&] {
             std::string table = "all_types";
             soci::column_info column;
             soci::statement describe = (session.prepare_column_descriptions(table), soci::into(column));
             describe.execute(true);
         }},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.first);
        try
        {
            call.second();
            FAIL() << "the information_schema query ran";
        }
        catch (const soci::odbc_soci_error& error)
        {
            // 42P01 for the missing table; the column query carries a marker
            // for the table name, and the driver, finding no table to type
            // it by, lets the server see the marker: 42601 at '?'.
            EXPECT_EQ(0u, ErrorState(error).rfind("42", 0)) << error.what();
            EXPECT_NE(std::string::npos, std::string(error.what()).find("information_schema")) << error.what();
        }
    }
}

TEST(Catalog, SparksShowTablesListsTheTables)
{
    soci::session session("odbc", DsnString());
    soci::rowset<soci::row> rows = (session.prepare << "SHOW TABLES");
    std::vector<std::string> names;
    for (const soci::row& row : rows)
    {
        ASSERT_LE(2u, row.size());
        EXPECT_EQ(soci::dt_string, row.get_properties(1).get_data_type());
        names.push_back(row.get<std::string>(1));
    }
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "all_types"));
}

TEST(Catalog, ARowsetDescribesTheColumnsOfATable)
{
    // What SOCI knows of a table's columns: the name and the SOCI type the
    // ODBC description maps to, every column of the seed table that SOCI
    // can take (the nested types aside).
    soci::session session("odbc", DsnString());
    soci::rowset<soci::row> rows =
        (session.prepare << "SELECT c_boolean, c_tinyint, c_smallint, c_int, c_bigint, c_float, c_double, "
                            "c_decimal, c_string, c_varchar, c_char, c_date, c_timestamp FROM all_types "
                            "WHERE c_int IS NOT NULL");
    const std::vector<std::pair<std::string, soci::data_type>> expected = {
        {"c_boolean", soci::dt_string}, {"c_tinyint", soci::dt_integer},  {"c_smallint", soci::dt_integer},
        {"c_int", soci::dt_integer},    {"c_bigint", soci::dt_long_long}, {"c_float", soci::dt_double},
        {"c_double", soci::dt_double},  {"c_decimal", soci::dt_double},   {"c_string", soci::dt_string},
        {"c_varchar", soci::dt_string}, {"c_char", soci::dt_string},      {"c_date", soci::dt_date},
        {"c_timestamp", soci::dt_date},
    };
    const soci::row& row = *rows.begin();
    ASSERT_EQ(expected.size(), row.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].first, row.get_properties(i).get_name());
        EXPECT_EQ(expected[i].second, row.get_properties(i).get_data_type()) << expected[i].first;
    }
    // SOCI has no boolean: SQL_BIT is text to it.
    EXPECT_EQ("1", row.get<std::string>(0));
    EXPECT_EQ(12345678.90, row.get<double>(7));
    EXPECT_EQ("abc  ", row.get<std::string>(10));
    // std::tm holds whole seconds: SOCI drops the microseconds the driver
    // returns in SQL_TIMESTAMP_STRUCT's fraction.
    EXPECT_TRUE(SameMoment(Moment(2024, 2, 29, 12, 34, 56), row.get<std::tm>(12)));
}

TEST(LargeResult, ARowsetOf100000RowsArrivesWholeAndInOrder)
{
    soci::session session("odbc", DsnString());
    soci::rowset<soci::row> rows = (session.prepare << kCounting);
    int count = 0;
    bool inOrder = true;
    for (const soci::row& row : rows)
    {
        ++count;
        inOrder = inOrder && row.get<int>(0) == count && row.get<std::string>(1) == "row " + std::to_string(count);
    }
    EXPECT_EQ(kRows, count);
    EXPECT_TRUE(inOrder);
}

TEST(LargeResult, VectorsFetch100000RowsInBatches)
{
    soci::session session("odbc", DsnString());
    std::vector<int> ids(4096);
    std::vector<std::string> texts(4096);
    soci::statement select = (session.prepare << kCounting, soci::into(ids), soci::into(texts));
    select.execute();
    int count = 0;
    bool inOrder = true;
    while (select.fetch())
    {
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            ++count;
            inOrder = inOrder && ids[i] == count && texts[i] == "row " + std::to_string(count);
        }
    }
    EXPECT_EQ(kRows, count);
    EXPECT_TRUE(inOrder);
}

TEST(Errors, AServerErrorCarriesItsSqlstate)
{
    soci::session session("odbc", DsnString());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SELECT * FROM no_such_table", "42P01"},
        {"SELEC 1", "42"},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.first);
        try
        {
            session << one.first;
            FAIL() << "no error";
        }
        catch (const soci::odbc_soci_error& error)
        {
            EXPECT_EQ(0u, ErrorState(error).rfind(one.second, 0)) << ErrorState(error);
            EXPECT_NE(0, error.native_error_code());
            // SOCI's message names the statement and the SQLSTATE.
            EXPECT_NE(std::string::npos, std::string(error.what()).find(one.first)) << error.what();
            EXPECT_NE(std::string::npos, std::string(error.what()).find("SQL state " + ErrorState(error)));
            EXPECT_EQ(soci::soci_error::unknown, error.get_error_category());
        }
    }
    if (::testing::Test::HasFailure())
    {
        return;
    }
    int seven = 0;
    session << "SELECT 7", soci::into(seven);
    EXPECT_EQ(7, seven);
}

int CountOf(soci::session& in_session, const std::string& in_table)
{
    int count = -1;
    in_session << "SELECT COUNT(*) FROM " << in_table, soci::into(count);
    return count;
}

TEST(Transactions, BeginIsRefusedAndCommitAndRollbackChangeNothing)
{
    // SOCI starts a transaction by turning autocommit off: the driver has no
    // transactions (SQL_TC_NONE) and refuses it. Commit and rollback end the
    // transaction ODBC always has in autocommit: nothing.
    soci::session session("odbc", DsnString());
    session << "DROP TABLE IF EXISTS soci_transactions";
    session << "CREATE TABLE soci_transactions (id INT)";
    for (const std::string how : {"session::begin", "soci::transaction"})
    {
        SCOPED_TRACE(how);
        try
        {
            if (how == "session::begin")
            {
                session.begin();
            }
            else
            {
                soci::transaction transaction(session);
            }
            ADD_FAILURE() << "a transaction began";
        }
        catch (const soci::odbc_soci_error& error)
        {
            EXPECT_EQ("HYC00", ErrorState(error));
            EXPECT_NE(std::string::npos, std::string(error.what()).find("Transactions are not supported"));
        }
    }
    int id = 1;
    session << "INSERT INTO soci_transactions VALUES (:id)", soci::use(id);
    session.rollback();
    id = 2;
    session << "INSERT INTO soci_transactions VALUES (:id)", soci::use(id);
    session.commit();
    EXPECT_EQ(2, CountOf(session, "soci_transactions"));
    session << "DROP TABLE soci_transactions";
}

TEST(Transactions, WithIgnoreTransactionsATransactionRunsAndItsRollbackKeepsTheRows)
{
    // IgnoreTransactions=1 lets autocommit off be set and stays in
    // autocommit: the rows a rolled-back soci::transaction wrote stay, as
    // another session sees.
    soci::session session("odbc", DsnString() + ";IgnoreTransactions=1");
    session << "DROP TABLE IF EXISTS soci_ignoring";
    session << "CREATE TABLE soci_ignoring (id INT)";
    {
        soci::transaction transaction(session);
        std::vector<int> ids = {1, 2, 3};
        session << "INSERT INTO soci_ignoring VALUES (:id)", soci::use(ids);
        transaction.rollback();
    }
    {
        soci::transaction transaction(session);
        session << "INSERT INTO soci_ignoring VALUES (4)";
        transaction.commit();
    }
    soci::session other("odbc", DsnString());
    EXPECT_EQ(4, CountOf(other, "soci_ignoring"));
    session << "DROP TABLE soci_ignoring";
}

// Row i of the array: the 100,000-character text every thousandth row,
// others up to 300 characters.
std::string ArrayText(int in_row)
{
    if (in_row % 1000 == 0)
    {
        // Mostly ASCII, so that SOCI's own array (see below) stays at 1 GB.
        return std::string(99995, 'x') + kPiece;
    }
    return TextOf(static_cast<std::size_t>(in_row) * 37 % 301);
}

TEST(Arrays, TenThousandRowsOfTextUpTo100000CharactersAtMemoryBoundedByTheData)
{
    const int rows = 10000;
    std::vector<int> ids;
    std::vector<std::string> texts;
    long long dataBytes = 0;
    std::size_t longest = 0;
    for (int i = 0; i < rows; ++i)
    {
        ids.push_back(i);
        texts.push_back(ArrayText(i));
        dataBytes += static_cast<long long>(texts.back().size());
        longest = std::max(longest, texts.back().size());
    }
    soci::session session("odbc", DsnString(kLongDsn));
    session << "DROP TABLE IF EXISTS soci_array";
    session << "CREATE TABLE soci_array (id INT, t STRING)";
    FerrowClients::ResetPeakResident();
    const long long before = FerrowClients::ResidentBytes();
    session << "INSERT INTO soci_array VALUES (:id, :t)", soci::use(ids), soci::use(texts);
    const long long growth = FerrowClients::PeakResidentBytes() - before;
    // SOCI copies the texts into one array of rows x (longest + 1) bytes
    // (its own cost, the same with the SQLite ODBC driver); beyond it the
    // driver may hold the data a few times over while it sends the rows, no
    // more.
    const long long sociArray = static_cast<long long>(rows) * static_cast<long long>(longest + 1);
    std::cout << "peak growth " << growth / 1024 << " KiB for " << dataBytes / 1024 << " KiB of text; SOCI's array "
              << sociArray / 1024 << " KiB\n";
    EXPECT_LT(growth, sociArray + 8 * dataBytes)
        << "peak growth " << growth << " bytes for " << dataBytes << " bytes of text";

    // Every row whole and in order.
    soci::rowset<soci::row> stored = (session.prepare << "SELECT id, t FROM soci_array ORDER BY id");
    int count = 0;
    int wrong = 0;
    for (const soci::row& row : stored)
    {
        wrong += row.get<int>(0) != count || row.get<std::string>(1) != texts[static_cast<std::size_t>(count)];
        ++count;
    }
    EXPECT_EQ(rows, count);
    EXPECT_EQ(0, wrong);
    session << "DROP TABLE soci_array";
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const FerrowClients::ClientPaths paths = FerrowClients::ClientPathsFromArguments(argc, argv);
    g_environment = std::make_unique<ClientEnvironment>(paths);
    g_environment->AddDsn(kDsn, "");
    // 400,000 characters: the longest text of the cases, in UTF-8, fits.
    g_environment->AddDsn(kLongDsn, "DefaultStringColumnLength=400000\n");
    const int status = RUN_ALL_TESTS();
    g_environment.reset();
    return status;
}
