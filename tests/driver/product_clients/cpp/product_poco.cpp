// drune_client_poco SERVER LIBRARY MESSAGES_DIR: POCO Data's ODBC connector
// (as C++ applications use it) through unixODBC and the product library,
// against ferrow-hs2-server run here as a child at a free port, with ODBC
// files and a HOME of its own.
//
// Connects by DSN and by connection string; the catalog as POCO knows it
// (the data sources and drivers, a RecordSet's column metadata); a prepared
// INSERT of every type POCO binds (session << ..., use(...), now), NULLs as
// Nullable, row by row and as one array (vectors), read back cell by cell
// through into and a RecordSet with the C++ types POCO gives; a result of
// 100,000 rows; a server error's SQLSTATE through StatementException's
// diagnostics; transactions as Session::begin drives them; an array of
// 10,000 rows of text up to 100,000 characters, at memory bounded by the
// data.
#include "client_environment.h"
#include "client_texts.h"

#include <Poco/Data/Bulk.h>
#include <Poco/Data/BulkBinding.h>
#include <Poco/Data/Date.h>
#include <Poco/Data/ODBC/Connector.h>
#include <Poco/Data/ODBC/ODBCException.h>
#include <Poco/Data/ODBC/Utility.h>
#include <Poco/Data/RecordSet.h>
#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>
#include <Poco/DateTime.h>
#include <Poco/Nullable.h>
#include <Poco/UnicodeConverter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace Poco::Data::Keywords;
using FerrowClients::ClientEnvironment;
using FerrowClients::TextOf;
using Poco::Nullable;
using Poco::UTF16String;
using Poco::Data::Session;

// The DSN as POCO users start from it, and one whose STRING columns are
// described long enough for the long texts: POCO reads a text column up to
// its described size (and its session's "maxFieldSize"), no further.
const char kDsn[] = "FerrowPoco";
const char kLongDsn[] = "FerrowPocoLong";
const std::size_t kMaxFieldSize = 1000000;
const int kRows = 100000;
const std::string kCounting = FerrowClients::CountingQuery(kRows);

std::unique_ptr<ClientEnvironment> g_environment;

std::string DsnString(const char* in_dsn = kDsn)
{
    return std::string("DSN=") + in_dsn;
}

std::unique_ptr<Session> LongSession()
{
    auto session = std::make_unique<Session>("ODBC", DsnString(kLongDsn));
    session->setProperty("maxFieldSize", Poco::Any(kMaxFieldSize));
    return session;
}


UTF16String Utf16(const std::string& in_text)
{
    UTF16String wide;
    Poco::UnicodeConverter::convert(in_text, wide);
    return wide;
}

std::string Utf8(const UTF16String& in_text)
{
    std::string narrow;
    Poco::UnicodeConverter::convert(in_text, narrow);
    return narrow;
}

// One row of the table of every type; a NULL is a null Nullable. The text
// is bound as UTF16String: POCO refuses a std::string parameter longer than
// the CHAR row of SQLGetTypeInfo (see Values.AStdStringLongerThanTheCharTypeIsRefusedByPoco).
// A DECIMAL is bound as its text.
struct ValueRow
{
    int id;
    Nullable<Poco::Int8> tiny;
    Nullable<Poco::Int16> small;
    Nullable<Poco::Int32> integer;
    Nullable<Poco::Int64> big;
    Nullable<double> real;
    Nullable<std::string> decimal;
    Nullable<UTF16String> text;
    Nullable<Poco::Data::Date> date;
    Nullable<Poco::DateTime> timestamp;
};

// A Nullable<DateTime> keeps whole milliseconds through POCO's binding and
// extraction (the microseconds of a plain DateTime go through: see
// Values.ATimestampWithMicrosecondsKeepsThem), so the table's timestamps
// hold milliseconds.
Poco::DateTime Timestamp(int in_year, int in_month, int in_day, int in_hour, int in_minute, int in_second,
                         int in_microseconds)
{
    return Poco::DateTime(in_year, in_month, in_day, in_hour, in_minute, in_second, in_microseconds / 1000,
                          in_microseconds % 1000);
}

std::vector<ValueRow> RowsToInsert()
{
    return {
        {1, Poco::Int8(-128), Poco::Int16(-32768), std::numeric_limits<Poco::Int32>::min(),
         std::numeric_limits<Poco::Int64>::min(), 1.5, std::string("-1234567890123456789012.345678"), Utf16(TextOf(0)),
         Poco::Data::Date(2024, 2, 29), Timestamp(2024, 2, 29, 12, 34, 56, 123000)},
        {2, Poco::Int8(127), Poco::Int16(32767), std::numeric_limits<Poco::Int32>::max(),
         std::numeric_limits<Poco::Int64>::max(), 1.7976931348623157e308, std::string("1234567890123456789012.345678"),
         Utf16(TextOf(1)), Poco::Data::Date(1970, 1, 1), Timestamp(1999, 12, 31, 23, 59, 59, 0)},
        {3, Poco::Int8(0), Poco::Int16(1), 2, Poco::Int64(4294967296LL), -2.5e-300, std::string("0.000001"),
         Utf16(TextOf(300)), Poco::Data::Date(1, 1, 1), Timestamp(2038, 1, 19, 3, 14, 8, 500000)},
        {4, Poco::Int8(1), Poco::Int16(2), 3, Poco::Int64(-4294967297LL), 5e-324,
         std::string("9999999999999999999999.999999"), Utf16(TextOf(100000)), Poco::Data::Date(9999, 12, 31),
         Timestamp(1900, 3, 1, 0, 0, 0, 1000)},
        {5, {}, {}, {}, {}, {}, {}, {}, {}, {}},
    };
}

const char kValuesTable[] = "poco_values";
const std::string kInsert = std::string("INSERT INTO ") + kValuesTable + " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// POCO has no decimal type: it describes a DECIMAL column as a double
// (FDT_DOUBLE), and reads one into std::string through a buffer of the
// column size, the terminator included, taking the driver's 01004 for the
// value: 27 characters of a DECIMAL(28,6)'s 30. Its users read a decimal
// through a cast to text wide enough for it.
const char kSelectValues[] =
    "SELECT id, c_tiny, c_small, c_int, c_big, c_double, "
    "CAST(c_decimal AS VARCHAR(40)) AS c_decimal, c_text, c_date, c_timestamp FROM poco_values";
const int kArrayOffset = 10;

template <typename T>
void ExpectCell(const Nullable<T>& in_expected, const Nullable<T>& in_got, const std::string& in_cell)
{
    ASSERT_EQ(in_expected.isNull(), in_got.isNull()) << in_cell;
    if (!in_expected.isNull())
    {
        EXPECT_TRUE(in_expected.value() == in_got.value()) << in_cell;
    }
}

void ExpectRow(const ValueRow& in_expected, const ValueRow& in_got, const std::string& in_label)
{
    EXPECT_EQ(in_expected.id, in_got.id) << in_label;
    ExpectCell(in_expected.tiny, in_got.tiny, in_label + " c_tiny");
    ExpectCell(in_expected.small, in_got.small, in_label + " c_small");
    ExpectCell(in_expected.integer, in_got.integer, in_label + " c_int");
    ExpectCell(in_expected.big, in_got.big, in_label + " c_big");
    ExpectCell(in_expected.real, in_got.real, in_label + " c_double");
    ASSERT_EQ(in_expected.decimal.isNull(), in_got.decimal.isNull()) << in_label << " c_decimal";
    if (!in_expected.decimal.isNull())
    {
        EXPECT_EQ(in_expected.decimal.value(), in_got.decimal.value()) << in_label << " c_decimal";
    }
    ASSERT_EQ(in_expected.text.isNull(), in_got.text.isNull()) << in_label << " c_text";
    if (!in_expected.text.isNull())
    {
        EXPECT_EQ(in_expected.text.value().size(), in_got.text.value().size()) << in_label << " c_text units";
        EXPECT_TRUE(in_expected.text.value() == in_got.text.value()) << in_label << " c_text";
    }
    ExpectCell(in_expected.date, in_got.date, in_label + " c_date");
    ASSERT_EQ(in_expected.timestamp.isNull(), in_got.timestamp.isNull()) << in_label << " c_timestamp";
    if (!in_expected.timestamp.isNull())
    {
        const Poco::DateTime& want = in_expected.timestamp.value();
        const Poco::DateTime& got = in_got.timestamp.value();
        EXPECT_TRUE(want == got) << in_label << " c_timestamp " << got.year() << "-" << got.month() << "-" << got.day()
                                 << " " << got.hour() << ":" << got.minute() << ":" << got.second() << "."
                                 << got.millisecond() * 1000 + got.microsecond();
    }
}

class Values : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_session = LongSession();
        *s_session << "DROP TABLE IF EXISTS " << kValuesTable, now;
        *s_session << "CREATE TABLE " << kValuesTable
                   << " (id INT, c_tiny TINYINT, c_small SMALLINT, c_int INT, c_big BIGINT, c_double DOUBLE, "
                      "c_decimal DECIMAL(28,6), c_text STRING, c_date DATE, c_timestamp TIMESTAMP)",
            now;
        for (ValueRow row : RowsToInsert())
        {
            *s_session << kInsert, use(row.id), use(row.tiny), use(row.small), use(row.integer), use(row.big),
                use(row.real), use(row.decimal), use(row.text), use(row.date), use(row.timestamp), now;
        }
    }

    static void TearDownTestSuite()
    {
        *s_session << "DROP TABLE " << kValuesTable, now;
        s_session.reset();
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

    static std::unique_ptr<Session> s_session;
};

std::unique_ptr<Session> Values::s_session;

TEST_F(Values, InsertedRowByRowReadBackByIntoWithNullables)
{
    const std::vector<ValueRow> expected = Expected(0);
    for (const ValueRow& want : expected)
    {
        ValueRow got{};
        *s_session << kSelectValues << " WHERE id = ?", into(got.id), into(got.tiny), into(got.small),
            into(got.integer), into(got.big), into(got.real), into(got.decimal), into(got.text), into(got.date),
            into(got.timestamp), useRef(want.id), now;
        ExpectRow(want, got, "use, into, row " + std::to_string(want.id));
    }
}

TEST_F(Values, ARecordSetHoldsEachCellAsItsPocoType)
{
    using Poco::Data::MetaColumn;
    Poco::Data::Statement select = (*s_session << kSelectValues << " WHERE id <= 5 ORDER BY id", now);
    Poco::Data::RecordSet rows(select);
    ASSERT_EQ(5u, rows.rowCount());
    const std::vector<std::pair<std::string, MetaColumn::ColumnDataType>> columns = {
        {"id", MetaColumn::FDT_INT32},         {"c_tiny", MetaColumn::FDT_INT8},
        {"c_small", MetaColumn::FDT_INT16},    {"c_int", MetaColumn::FDT_INT32},
        {"c_big", MetaColumn::FDT_INT64},      {"c_double", MetaColumn::FDT_DOUBLE},
        {"c_decimal", MetaColumn::FDT_STRING}, {"c_text", MetaColumn::FDT_STRING},
        {"c_date", MetaColumn::FDT_DATE},      {"c_timestamp", MetaColumn::FDT_TIMESTAMP},
    };
    ASSERT_EQ(columns.size(), rows.columnCount());
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        EXPECT_EQ(columns[i].first, rows.columnName(i));
        EXPECT_EQ(columns[i].second, rows.columnType(i)) << columns[i].first;
    }
    const std::vector<ValueRow> expected = Expected(0);
    std::size_t row = 0;
    for (bool more = rows.moveFirst(); more; more = rows.moveNext(), ++row)
    {
        const ValueRow& want = expected[row];
        const std::string label = "RecordSet row " + std::to_string(want.id);
        EXPECT_EQ(want.id, rows["id"].convert<int>()) << label;
        if (want.big.isNull())
        {
            for (std::size_t i = 1; i < columns.size(); ++i)
            {
                EXPECT_TRUE(rows.value(i).isEmpty()) << label << " " << columns[i].first;
            }
            continue;
        }
        EXPECT_EQ(want.tiny.value(), rows["c_tiny"].extract<Poco::Int8>()) << label;
        EXPECT_EQ(want.small.value(), rows["c_small"].extract<Poco::Int16>()) << label;
        EXPECT_EQ(want.integer.value(), rows["c_int"].extract<Poco::Int32>()) << label;
        EXPECT_EQ(want.big.value(), rows["c_big"].extract<Poco::Int64>()) << label;
        EXPECT_EQ(want.real.value(), rows["c_double"].extract<double>()) << label;
        EXPECT_EQ(want.decimal.value(), rows["c_decimal"].extract<std::string>()) << label;
        EXPECT_TRUE(Utf8(want.text.value()) == rows["c_text"].extract<std::string>()) << label;
        EXPECT_TRUE(want.date.value() == rows["c_date"].extract<Poco::Data::Date>()) << label;
        EXPECT_TRUE(want.timestamp.value() == rows["c_timestamp"].extract<Poco::DateTime>()) << label;
    }
    EXPECT_EQ(expected.size(), row);
}

TEST_F(Values, VectorsOfNullablesInsertAndReadTheRows)
{
    // Without "bulk" POCO executes the INSERT once per element (see
    // InsertAndReadArray below): vectors of Nullable bind no other way.
    std::vector<int> ids;
    std::vector<Nullable<Poco::Int32>> integer;
    std::vector<Nullable<Poco::Int64>> big;
    std::vector<Nullable<double>> real;
    std::vector<Nullable<Poco::Data::Date>> date;
    for (const ValueRow& row : RowsToInsert())
    {
        ids.push_back(row.id + kArrayOffset);
        integer.push_back(row.integer), big.push_back(row.big), real.push_back(row.real), date.push_back(row.date);
    }
    *s_session << "INSERT INTO " << kValuesTable << " (id, c_int, c_big, c_double, c_date) VALUES (?, ?, ?, ?, ?)",
        use(ids), use(integer), use(big), use(real), use(date), now;
    std::vector<int> readIds;
    std::vector<Nullable<Poco::Int32>> readInteger;
    std::vector<Nullable<Poco::Int64>> readBig;
    std::vector<Nullable<double>> readReal;
    std::vector<Nullable<Poco::Data::Date>> readDate;
    *s_session << "SELECT id, c_int, c_big, c_double, c_date FROM " << kValuesTable << " WHERE id > ? ORDER BY id",
        into(readIds), into(readInteger), into(readBig), into(readReal), into(readDate), useRef(kArrayOffset), now;
    EXPECT_EQ(ids, readIds);
    ASSERT_EQ(ids.size(), readInteger.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        const std::string label = "row " + std::to_string(ids[i]);
        ExpectCell(integer[i], readInteger[i], label + " c_int");
        ExpectCell(big[i], readBig[i], label + " c_big");
        ExpectCell(real[i], readReal[i], label + " c_double");
        ExpectCell(date[i], readDate[i], label + " c_date");
    }
    *s_session << "DELETE FROM " << kValuesTable << " WHERE id > ?", useRef(kArrayOffset), now;
}

TEST_F(Values, ADecimalReadAsTextIsCutToPocosBufferOfTheColumnSize)
{
    // POCO's own limit (see kSelectValues); the server holds every digit.
    std::string cut, whole;
    *s_session << "SELECT c_decimal, CAST(c_decimal AS VARCHAR(40)) FROM " << kValuesTable << " WHERE id = 1",
        into(cut), into(whole), now;
    const std::string longest = RowsToInsert()[0].decimal.value();
    EXPECT_EQ(longest, whole);
    EXPECT_EQ(longest.substr(0, 27), cut);
}

TEST_F(Values, TheServerHoldsCharactersNotBytes)
{
    std::vector<int> ids;
    std::vector<Poco::Int64> lengths;
    *s_session << "SELECT id, length(c_text) FROM " << kValuesTable << " WHERE id <= 4 ORDER BY id", into(ids),
        into(lengths), now;
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), ids);
    EXPECT_EQ((std::vector<Poco::Int64>{0, 1, 300, 100000}), lengths);
}

TEST_F(Values, AStdStringLongerThanTheCharTypeIsRefusedByPoco)
{
    // POCO's own limit: it bounds a std::string parameter by the COLUMN_SIZE
    // of SQLGetTypeInfo's row for SQL_CHAR (255, as the SQLite ODBC driver's)
    // and throws before binding it, whatever the marker's column;
    // the driver takes texts of any length (UTF16String, above). 255 bytes
    // pass.
    const std::string fits(255, 'x');
    *s_session << "INSERT INTO " << kValuesTable << " (id, c_text) VALUES (100, ?)", useRef(fits), now;
    const std::string longer(256, 'x');
    EXPECT_THROW((*s_session << "INSERT INTO " << kValuesTable << " (id, c_text) VALUES (101, ?)", useRef(longer), now),
                 Poco::Data::LengthExceededException);
    std::string stored;
    *s_session << "SELECT c_text FROM " << kValuesTable << " WHERE id = 100", into(stored), now;
    EXPECT_EQ(fits, stored);
    *s_session << "DELETE FROM " << kValuesTable << " WHERE id >= 100", now;
}

TEST_F(Values, ATimestampWithMicrosecondsKeepsThem)
{
    const Poco::DateTime moment(2024, 2, 29, 12, 34, 56, 123, 456);
    const int id = 200;
    // POCO binds a DateTime with the scale SQLGetTypeInfo gives its type:
    // TIMESTAMP's 6 lets the microseconds through.
    *s_session << "INSERT INTO " << kValuesTable << " (id, c_timestamp) VALUES (?, ?)", useRef(id), useRef(moment), now;
    Poco::DateTime stored;
    *s_session << "SELECT c_timestamp FROM " << kValuesTable << " WHERE id = ?", into(stored), useRef(id), now;
    EXPECT_TRUE(moment == stored) << stored.millisecond() << " ms " << stored.microsecond() << " us";
    *s_session << "DELETE FROM " << kValuesTable << " WHERE id = ?", useRef(id), now;
}

TEST(LongText, ATextLongerThanItsDescribedLengthIsCutByPoco)
{
    // POCO's own limit: into(std::string) reads no more than the described
    // length (and the session's maxFieldSize, 1,024 by default) and takes
    // the rest as not there, as with the SQLite ODBC driver. A STRING is
    // described at DefaultStringColumnLength (255 by default): its users set
    // the length their texts need.
    const std::string query = "SELECT repeat('y', 300)";
    std::string cut, whole;
    Session plain("ODBC", DsnString());
    plain << query, into(cut), now;
    EXPECT_EQ(std::string(255, 'y'), cut);
    std::unique_ptr<Session> longer = LongSession();
    *longer << query, into(whole), now;
    EXPECT_EQ(std::string(300, 'y'), whole);
}

TEST(Connecting, ByDsnAndByConnectionString)
{
    for (const std::string& connection : {DsnString(), g_environment->DriverConnectionString()})
    {
        SCOPED_TRACE(connection);
        Session session("ODBC", connection);
        EXPECT_TRUE(session.isConnected());
        EXPECT_EQ("ODBC", session.connector());
        int integer = 0;
        std::string text;
        session << "SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL", into(integer), into(text), now;
        EXPECT_EQ(2147483647, integer);
        EXPECT_EQ("Spark text", text);
    }
}

TEST(Connecting, AnUnknownDsnIsRefusedByTheDriverManager)
{
    try
    {
        Session session("ODBC", "DSN=NoSuchDsn");
        FAIL() << "connected to an unknown DSN";
    }
    catch (const Poco::Data::ConnectionFailedException& error)
    {
        // POCO passes the diagnostics on as text only.
        EXPECT_NE(std::string::npos, error.displayText().find("SQLSTATE = IM002")) << error.displayText();
    }
}

TEST(Catalog, TheDataSourcesAndDriversNameTheDsnAndTheDriver)
{
    // POCO's only catalog calls: SQLDataSources and SQLDrivers. It has no
    // call for tables or columns (no SQLTables, no SQLColumns): its users
    // ask the server (SHOW TABLES) and read a RecordSet's metadata.
    Poco::Data::ODBC::Utility::DSNMap sources;
    Poco::Data::ODBC::Utility::dataSources(sources);
    EXPECT_EQ(ClientEnvironment::kDriver, sources[kDsn]);
    Poco::Data::ODBC::Utility::DriverMap drivers;
    Poco::Data::ODBC::Utility::drivers(drivers);
    EXPECT_EQ(1u, drivers.count(ClientEnvironment::kDriver));
}

TEST(Catalog, SparksShowTablesListsTheTables)
{
    Session session("ODBC", DsnString());
    Poco::Data::Statement show = (session << "SHOW TABLES", now);
    Poco::Data::RecordSet tables(show);
    ASSERT_LE(2u, tables.columnCount());
    std::vector<std::string> names;
    for (bool more = tables.moveFirst(); more; more = tables.moveNext())
    {
        names.push_back(tables.value(1).convert<std::string>());
    }
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "all_types"));
}

TEST(Catalog, ARecordSetDescribesTheColumnsOfATable)
{
    using Poco::Data::MetaColumn;
    Session session("ODBC", DsnString());
    Poco::Data::Statement select =
        (session << "SELECT c_boolean, c_tinyint, c_smallint, c_int, c_bigint, c_float, c_double, c_decimal, "
                    "c_string, c_varchar, c_char, c_date, c_timestamp, c_binary FROM all_types WHERE c_int IS NOT NULL",
         now);
    Poco::Data::RecordSet columns(select);
    struct Column
    {
        std::string name;
        MetaColumn::ColumnDataType type;
        std::size_t length;
    };
    const std::vector<Column> expected = {
        {"c_boolean", MetaColumn::FDT_BOOL, 1},         {"c_tinyint", MetaColumn::FDT_INT8, 3},
        {"c_smallint", MetaColumn::FDT_INT16, 5},       {"c_int", MetaColumn::FDT_INT32, 10},
        {"c_bigint", MetaColumn::FDT_INT64, 19},        {"c_float", MetaColumn::FDT_FLOAT, 7},
        {"c_double", MetaColumn::FDT_DOUBLE, 15},       {"c_decimal", MetaColumn::FDT_DOUBLE, 10},
        {"c_string", MetaColumn::FDT_STRING, 255},      {"c_varchar", MetaColumn::FDT_STRING, 20},
        {"c_char", MetaColumn::FDT_STRING, 5},          {"c_date", MetaColumn::FDT_DATE, 10},
        {"c_timestamp", MetaColumn::FDT_TIMESTAMP, 26}, {"c_binary", MetaColumn::FDT_BLOB, 32767},
    };
    ASSERT_EQ(expected.size(), columns.columnCount());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].name, columns.columnName(i));
        EXPECT_EQ(expected[i].type, columns.columnType(i)) << expected[i].name;
        EXPECT_EQ(expected[i].length, columns.columnLength(i)) << expected[i].name;
    }
    EXPECT_EQ(12345678.90, columns["c_decimal"].extract<double>());
    EXPECT_EQ("abc  ", columns["c_char"].convert<std::string>());
}

TEST(LargeResult, ARecordSetOf100000RowsArrivesWholeAndInOrder)
{
    Session session("ODBC", DsnString());
    Poco::Data::Statement select = (session << kCounting, now);
    Poco::Data::RecordSet rows(select);
    EXPECT_EQ(static_cast<std::size_t>(kRows), rows.rowCount());
    int count = 0;
    bool inOrder = true;
    for (bool more = rows.moveFirst(); more; more = rows.moveNext())
    {
        ++count;
        inOrder = inOrder && rows.value(0).convert<int>() == count &&
                  rows.value(1).convert<std::string>() == "row " + std::to_string(count);
    }
    EXPECT_EQ(kRows, count);
    EXPECT_TRUE(inOrder);
}

TEST(LargeResult, VectorsFetch100000RowsInBatches)
{
    Session session("ODBC", DsnString());
    std::vector<int> ids;
    std::vector<std::string> texts;
    Poco::Data::Statement select = (session << kCounting, into(ids), into(texts), limit(4096));
    int count = 0;
    bool inOrder = true;
    while (!select.done())
    {
        ids.clear();
        texts.clear();
        select.execute();
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            ++count;
            inOrder = inOrder && ids[i] == count && texts[i] == "row " + std::to_string(count);
        }
    }
    EXPECT_EQ(kRows, count);
    EXPECT_TRUE(inOrder);
}

TEST(Errors, AServerErrorCarriesItsSqlstateInTheDiagnostics)
{
    Session session("ODBC", DsnString());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SELECT * FROM no_such_table", "42P01"},
        {"SELEC 1", "42"},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.first);
        try
        {
            session << one.first, now;
            FAIL() << "no error";
        }
        catch (const Poco::Data::ODBC::StatementException& error)
        {
            ASSERT_LE(1, error.diagnostics().count());
            const std::string state = error.diagnostics().sqlState(0);
            EXPECT_EQ(0u, state.rfind(one.second, 0)) << state;
            EXPECT_NE(0, error.diagnostics().nativeError(0));
            EXPECT_NE(std::string::npos, error.displayText().find("SQLSTATE = " + state)) << error.displayText();
        }
    }
    int seven = 0;
    session << "SELECT 7", into(seven), now;
    EXPECT_EQ(7, seven);
}

int CountOf(Session& in_session, const std::string& in_table)
{
    int count = -1;
    in_session << "SELECT COUNT(*) FROM " << in_table, into(count), now;
    return count;
}

TEST(Transactions, POCOAsksForTransactionsAndBeginIsRefused)
{
    // POCO reads SQL_TXN_CAPABLE (SQL_TC_NONE) and says it cannot transact.
    // Session::begin refuses to start in autocommit (POCO's own check, no
    // ODBC call); turning autocommit off is refused by the driver, which has
    // no transactions. What the session writes stays.
    Session session("ODBC", DsnString());
    EXPECT_FALSE(session.canTransact());
    EXPECT_FALSE(session.isTransaction());
    EXPECT_TRUE(session.getFeature("autoCommit"));
    EXPECT_THROW(session.begin(), Poco::InvalidAccessException);
    EXPECT_FALSE(session.isTransaction());
    try
    {
        session.setFeature("autoCommit", false);
        ADD_FAILURE() << "autocommit went off";
    }
    catch (const Poco::Data::ODBC::ConnectionException& error)
    {
        EXPECT_EQ("HYC00", error.diagnostics().sqlState(0)) << error.displayText();
    }
    EXPECT_TRUE(session.getFeature("autoCommit"));
    session << "DROP TABLE IF EXISTS poco_transactions", now;
    session << "CREATE TABLE poco_transactions (id INT)", now;
    session << "INSERT INTO poco_transactions VALUES (1)", now;
    EXPECT_EQ(1, CountOf(session, "poco_transactions"));
    session << "DROP TABLE poco_transactions", now;
}

TEST(Transactions, WithIgnoreTransactionsAutocommitOffIsTakenAndPocoStillBeginsNone)
{
    // IgnoreTransactions=1 takes autocommit off and stays in autocommit;
    // POCO reads the attribute back, finds autocommit on and refuses to
    // begin (its own check): with this driver a POCO session never holds a
    // transaction, and what it writes stays, as another session sees.
    Session session("ODBC", DsnString() + ";IgnoreTransactions=1");
    session.setFeature("autoCommit", false);
    EXPECT_TRUE(session.getFeature("autoCommit"));
    EXPECT_THROW(session.begin(), Poco::InvalidAccessException);
    session << "DROP TABLE IF EXISTS poco_ignoring", now;
    session << "CREATE TABLE poco_ignoring (id INT)", now;
    std::vector<int> ids = {1, 2, 3};
    session << "INSERT INTO poco_ignoring VALUES (?)", use(ids), now;
    // A rollback outside a transaction ends nothing, here as in autocommit.
    session.rollback();
    Session other("ODBC", DsnString());
    EXPECT_EQ(3, CountOf(other, "poco_ignoring"));
    session << "DROP TABLE poco_ignoring", now;
}

// Row i of the array: a text of in_longest characters every thousandth row,
// others up to 300 characters.
std::string ArrayText(int in_row, std::size_t in_longest)
{
    return TextOf(in_row % 1000 == 0 ? in_longest : static_cast<std::size_t>(in_row) * 37 % 301);
}

// Without "bulk" POCO executes a statement once per element of its vectors
// (10,000 SQLExecute calls in unixODBC's trace); with it, one array of
// parameter sets. It sizes a bulk text array from SQLDescribeParam's column
// size: one of at least the session's maxFieldSize makes it take the
// longest value's; a smaller one refuses longer values (the SQLite ODBC
// driver's 255: LengthExceededException); 0 fails its own assertion (size >
// 0) before binding the array. The driver describes a marker of an
// unbounded STRING column with 0, as drivers describe their max-length
// types, so that pyodbc's fast_executemany sends such values at execution
// instead of allocating rows x size. A vector of std::string, bulk or not,
// takes that path: POCO's vectors of text go into a VARCHAR(n) column, whose
// marker is described with n (Spark's VARCHAR takes at most 65535). Longer
// texts go into a STRING column as single values, one execution a row: as
// UTF16String, since POCO refuses a single std::string parameter longer
// than the CHAR row of SQLGetTypeInfo (255).
enum class Binding
{
    BULK,
    ROW_BY_ROW
};

template <typename Text>
void InsertAndReadArray(const std::vector<Text>& in_texts, const std::string& in_table, const char* in_column,
                        Binding in_binding)
{
    std::vector<int> ids;
    long long dataBytes = 0;
    for (std::size_t i = 0; i < in_texts.size(); ++i)
    {
        ids.push_back(static_cast<int>(i));
        dataBytes += static_cast<long long>(in_texts[i].size() * sizeof(typename Text::value_type));
    }
    std::unique_ptr<Session> session = LongSession();
    *session << "DROP TABLE IF EXISTS " << in_table, now;
    *session << "CREATE TABLE " << in_table << " (id INT, t " << in_column << ")", now;
    FerrowClients::ResetPeakResident();
    const long long before = FerrowClients::ResidentBytes();
    try
    {
        if (Binding::BULK == in_binding)
        {
            *session << "INSERT INTO " << in_table << " VALUES (?, ?)", use(ids, bulk), use(in_texts, bulk), now;
        }
        else
        {
            int id = 0;
            Text text;
            Poco::Data::Statement insert = (*session << "INSERT INTO " << in_table << " VALUES (?, ?)", use(id),
                                            use(text));
            for (std::size_t i = 0; i < in_texts.size(); ++i)
            {
                id = ids[i];
                text = in_texts[i];
                insert.execute();
            }
        }
    }
    catch (const Poco::Exception& error)
    {
        // POCO's assertion names its own file and line: say them.
        FAIL() << error.displayText();
    }
    const long long growth = FerrowClients::PeakResidentBytes() - before;
    // POCO's bulk array is rows x the longest value, zeroed by calloc: only
    // the pages the values are copied to become resident, at least one a
    // row. Beyond those the driver may hold the data a few times over, no
    // more.
    const long long rowPages = static_cast<long long>(in_texts.size()) * 2 * sysconf(_SC_PAGESIZE);
    std::cout << "peak growth " << growth / 1024 << " KiB for " << dataBytes / 1024 << " KiB of text\n";
    EXPECT_LT(growth, rowPages + 8 * dataBytes)
        << "peak growth " << growth << " bytes for " << dataBytes << " bytes of text";

    std::vector<int> readIds;
    std::vector<Text> readTexts;
    *session << "SELECT id, t FROM " << in_table << " ORDER BY id", into(readIds), into(readTexts), now;
    EXPECT_EQ(ids, readIds);
    ASSERT_EQ(in_texts.size(), readTexts.size());
    int wrong = 0;
    for (std::size_t i = 0; i < in_texts.size(); ++i)
    {
        wrong += in_texts[i] != readTexts[i];
    }
    EXPECT_EQ(0, wrong);
    *session << "DROP TABLE " << in_table, now;
}

// 16,000 characters of up to four UTF-8 bytes fit VARCHAR(65535).
constexpr std::size_t kLongestBulkText = 16000;

TEST(Arrays, TenThousandStdStringsInOneBulkArrayAtMemoryBoundedByTheData)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 10000; ++i)
    {
        texts.push_back(ArrayText(i, kLongestBulkText));
    }
    InsertAndReadArray(texts, "poco_narrow_array", "VARCHAR(65535)", Binding::BULK);
}

TEST(Arrays, TenThousandUtf16StringsInOneBulkArrayAtMemoryBoundedByTheData)
{
    std::vector<UTF16String> texts;
    for (int i = 0; i < 10000; ++i)
    {
        texts.push_back(Utf16(ArrayText(i, kLongestBulkText)));
    }
    InsertAndReadArray(texts, "poco_wide_array", "VARCHAR(65535)", Binding::BULK);
}

TEST(Arrays, TenThousandUtf16StringsUpTo100000CharactersRowByRowAtMemoryBoundedByTheData)
{
    std::vector<UTF16String> texts;
    for (int i = 0; i < 10000; ++i)
    {
        texts.push_back(Utf16(ArrayText(i, 100000)));
    }
    InsertAndReadArray(texts, "poco_string_rows", "STRING", Binding::ROW_BY_ROW);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const FerrowClients::ClientPaths paths = FerrowClients::ClientPathsFromArguments(argc, argv);
    Poco::Data::ODBC::Connector::registerConnector();
    g_environment = std::make_unique<ClientEnvironment>(paths);
    g_environment->AddDsn(kDsn, "");
    // 400,000 characters: the longest text of the cases, in UTF-8, fits.
    g_environment->AddDsn(kLongDsn, "DefaultStringColumnLength=400000\n");
    const int status = RUN_ALL_TESTS();
    g_environment.reset();
    return status;
}
