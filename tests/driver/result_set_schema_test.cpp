// The result schema through the HiveServer2 client, against the test
// server: the server's types with their qualifiers, the LIMIT 0 probe of a
// prepared query and the cases that skip it, fast prepare, and prepared
// columns that name the server's.
#include "statement_execution_testing.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"

#include <sqlext.h>

using namespace FerrowTest;
using FerrowTestServer::ServerOptions;
using Tavro::Drune::DruneSettings;

namespace {


// Passed to Start, or called first inside a test's own settings function. With asynchronous
// execution and direct results off, a statement shows up as plain separate calls, which lets a
// test compare the whole call list.
void Synchronous(DruneSettings& io)
{
    io.m_useAsyncExec = false;
    io.m_enableDirectResults = false;
}

// GetName fills a wide string; the UTF-8 copy can be compared with the narrow literals in the
// tests.
std::string NameOf(Tavro::DSI::IColumn& in_column)
{
    Tavro::Support::tavro_wstring name;
    in_column.GetName(name);
    return name.GetAsUTF8();
}

// What one column should report. A precision or scale of -1 is skipped, as is a length of 0, so a
// row states just what matters for its type.
struct TypedColumn
{
    const char* name;
    int16_t sqlType;
    uint64_t length; // 0: not checked
    int16_t precision;
    int16_t scale;
};

class ResultSetSchemaTest : public ServerClientTest
{
};

TEST_F(ResultSetSchemaTest, EverySparkTypeIsTypedFromItsIdAndQualifiers)
{
    Start(ServerOptions(), Synchronous);
    // Set after Start but before Execute types the columns. The values 300 and 999 differ from the
    // lengths the table itself declares, such as 20 for c_varchar and 5 for c_char, so a default
    // used in the wrong place shows.
    Settings().m_defaultStringColumnLength = 300;
    Settings().m_binaryColumnLength = 999;
    auto context = Context("SELECT * FROM all_types", false);
    m_client->Execute(*context);
    // Rows stand in the column order of SELECT *, since they are matched by index. c_decimal takes
    // precision 10 and scale 2 from its qualifiers. Arrays, maps, structs, c_timestamp_ltz and
    // c_void are reported as SQL_VARCHAR with the default string length of 300.
    const TypedColumn expected[] = {
        {"c_boolean", SQL_BIT, 0, -1, -1},
        {"c_tinyint", SQL_TINYINT, 0, -1, -1},
        {"c_smallint", SQL_SMALLINT, 0, -1, -1},
        {"c_int", SQL_INTEGER, 0, -1, -1},
        {"c_bigint", SQL_BIGINT, 0, -1, -1},
        {"c_float", SQL_REAL, 7, 7, -1},
        {"c_double", SQL_DOUBLE, 15, 15, -1},
        {"c_decimal", SQL_DECIMAL, 10, 10, 2},
        {"c_string", SQL_VARCHAR, 300, -1, -1},
        {"c_varchar", SQL_VARCHAR, 20, -1, -1},
        {"c_char", SQL_CHAR, 5, -1, -1},
        {"c_date", SQL_TYPE_DATE, 0, -1, -1},
        {"c_timestamp", SQL_TYPE_TIMESTAMP, 0, -1, -1},
        {"c_binary", SQL_VARBINARY, 999, -1, -1},
        {"c_interval_ym", SQL_INTERVAL_YEAR_TO_MONTH, 9, 9, -1},
        {"c_interval_dt", SQL_INTERVAL_DAY_TO_SECOND, 9, 9, -1},
        {"c_array", SQL_VARCHAR, 300, -1, -1},
        {"c_map", SQL_VARCHAR, 300, -1, -1},
        {"c_struct", SQL_VARCHAR, 300, -1, -1},
        {"c_timestamp_ltz", SQL_VARCHAR, 300, -1, -1},
        {"c_void", SQL_VARCHAR, 300, -1, -1},
    };
    Tavro::DSI::IColumns& columns = *context->m_resultSetSchema->m_columns;
    // Must be an ASSERT: the loop runs to the column count and would read past the end of expected
    // if the server sent more.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), columns.GetColumnCount());
    for (uint16_t i = 0; i < columns.GetColumnCount(); ++i)
    {
        const TypedColumn& one = expected[i];
        Tavro::DSI::IColumn& column = *columns.GetColumn(i);
        Tavro::Support::SqlTypeMetadata& type = *column.GetMetadata();
        EXPECT_EQ(one.name, NameOf(column));
        EXPECT_EQ(one.sqlType, type.GetSqlType()) << one.name;
        if (0 != one.length)
        {
            EXPECT_EQ(one.length, type.GetLengthOrIntervalPrecision()) << one.name;
        }
        if (-1 != one.precision)
        {
            EXPECT_EQ(one.precision, type.GetPrecision()) << one.name;
        }
        if (-1 != one.scale)
        {
            EXPECT_EQ(one.scale, type.GetScale()) << one.name;
        }
        Tavro::Support::tavro_wstring catalog;
        column.GetCatalogName(catalog);
        EXPECT_EQ("SPARK", catalog.GetAsUTF8());
        // The row context keeps one type per column, in column order. It is compared with
        // GetTDWType, not with the ODBC type code checked above.
        EXPECT_EQ(type.GetTDWType(), context->m_currentRowContext->m_columnSqlTypes[i]);
    }
    // The current-row record follows the columns.
    EXPECT_EQ(columns.GetColumnCount(), context->m_currentRowContext->m_columnCount);
}

TEST_F(ResultSetSchemaTest, BelowHiveLevelFourDecimalsTakeTheDefaultsAndUnicodeWidensText)
{
    // The settings function calls Synchronous itself, because Start takes a single function.
    Start(ServerOptions(), [](DruneSettings& io) {
        Synchronous(io);
        io.m_hiveVersionClass = 3;
        io.m_useUnicodeSqlCharacterTypes = true;
        io.m_decimalColumnScale = 6;
        io.m_odbcVersion = 2;
    });
    auto context = Context("SELECT c_decimal, c_string, c_char, c_timestamp FROM all_types", false);
    m_client->Execute(*context);
    Tavro::DSI::IColumns& columns = *context->m_resultSetSchema->m_columns;
    // The same column reports 10 and 2 in the test above. Here the qualifiers are not used:
    // precision becomes 38 and the scale comes from m_decimalColumnScale.
    EXPECT_EQ(38, columns.GetColumn(0)->GetMetadata()->GetPrecision());
    EXPECT_EQ(6, columns.GetColumn(0)->GetMetadata()->GetScale());
    EXPECT_EQ(SQL_WVARCHAR, columns.GetColumn(1)->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_WCHAR, columns.GetColumn(2)->GetMetadata()->GetSqlType());
    // ODBC 2 has its own code for timestamps, so with m_odbcVersion at 2 the column reports
    // SQL_TIMESTAMP and not SQL_TYPE_TIMESTAMP.
    EXPECT_EQ(SQL_TIMESTAMP, columns.GetColumn(3)->GetMetadata()->GetSqlType());
}

TEST_F(ResultSetSchemaTest, APreparedSelectRunsOneLimitZeroQueryAndNeverTheQuery)
{
    Start(ServerOptions(), Synchronous);
    const std::string query = "SELECT c_int, c_string FROM all_types";
    auto context = Context(query, false);
    Tavro::DSI::IColumns* columns = m_client->GetResultSetSchema(*context);
    ASSERT_NE(nullptr, columns);
    ASSERT_EQ(2, columns->GetColumnCount());
    EXPECT_EQ("c_int", NameOf(*columns->GetColumn(0)));
    EXPECT_EQ("c_string", NameOf(*columns->GetColumn(1)));
    EXPECT_EQ(SQL_INTEGER, columns->GetColumn(0)->GetMetadata()->GetSqlType());
    // Columns are known now, yet the statement itself still counts as not run.
    EXPECT_FALSE(context->m_hasExecuted);
    // The whole list is compared, so an extra call fails the test too. The query is wrapped as a
    // subquery with LIMIT 0, which returns its columns without rows, and the operation is closed
    // once its metadata is read.
    EXPECT_EQ((std::vector<std::string>{"ExecuteStatement SELECT * FROM (" + query + ") LIMIT_ZERO LIMIT 0",
                                        "GetResultSetMetadata", "CloseOperation"}),
              CallsSinceMark());
    // Asked again, the columns are known.
    EXPECT_EQ(columns, m_client->GetResultSetSchema(*context));
    // Still counted from the same mark, so 3 means the second request reached no server call and
    // returned the stored list.
    EXPECT_EQ(3u, CallsSinceMark().size());
}

TEST_F(ResultSetSchemaTest, ARefusedLimitZeroFormIsRetriedWithTheUntranslatedText)
{
    Start(ServerOptions(), Synchronous);
    const std::string untranslated = "SELECT c_int FROM all_types";
    // The statement text names a column the table lacks, so the server refuses its probe. The
    // third argument supplies the text to fall back on.
    auto context = Context("SELECT no_such_column FROM all_types", false, &untranslated);
    Tavro::DSI::IColumns* columns = m_client->GetResultSetSchema(*context);
    ASSERT_NE(nullptr, columns);
    ASSERT_EQ(1, columns->GetColumnCount());
    EXPECT_EQ("c_int", NameOf(*columns->GetColumn(0)));
    const std::vector<std::string> calls = CallsSinceMark();
    // Guards calls[0] and calls[1]. Calls after the second probe are left unchecked.
    ASSERT_LE(2u, calls.size());
    EXPECT_EQ("ExecuteStatement SELECT * FROM (SELECT no_such_column FROM all_types) LIMIT_ZERO LIMIT 0", calls[0]);
    EXPECT_EQ("ExecuteStatement SELECT * FROM (" + untranslated + ") LIMIT_ZERO LIMIT 0", calls[1]);
    EXPECT_FALSE(context->m_hasExecuted);
}

// One way of preparing a statement that avoids the LIMIT 0 probe. If executed is false,
// columnCount is not read, as the test then expects 0.
struct SkipCase
{
    const char* name;
    std::function<void(DruneSettings&)> settings;
    const char* query;
    // Copied to m_skipLimitZeroQuery of the context.
    bool perParameterSet;
    bool executed;      // else an empty column list, without a call
    size_t columnCount; // when executed
};

class LimitZeroSkipTest : public ServerClientTest, public ::testing::WithParamInterface<SkipCase>
{
};

TEST_P(LimitZeroSkipTest, TheQueryRunsOrAnEmptyListIsReported)
{
    const SkipCase& one = GetParam();
    Start(ServerOptions(), [&](DruneSettings& io) {
        Synchronous(io);
        // Applied after Synchronous, so a case can override what that sets.
        one.settings(io);
    });
    auto context = Context(one.query, false);
    // Has to be set before GetResultSetSchema, which decides between the probe and the query.
    context->m_skipLimitZeroQuery = one.perParameterSet;
    Tavro::DSI::IColumns* columns = m_client->GetResultSetSchema(*context);
    ASSERT_NE(nullptr, columns);
    EXPECT_EQ(one.executed, context->m_hasExecuted);
    const std::vector<std::string> calls = CallsSinceMark();
    if (one.executed)
    {
        ASSERT_FALSE(calls.empty());
        // The first call carries the query as written, which shows that no probe went ahead of it.
        // Later calls are not compared.
        EXPECT_EQ(std::string("ExecuteStatement ") + one.query, calls.front());
        EXPECT_EQ(one.columnCount, columns->GetColumnCount());
    }
    else
    {
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(0, columns->GetColumnCount());
    }
}

const char SELECT_TWO[] = "SELECT c_int, c_bigint FROM all_types";

// Hive 0.13 and m_disableLimitZero both make prepare run the query, while fast prepare on Hive
// 0.13 reports no columns. SHOW TABLES still runs under fast prepare and gives 3 columns, until
// m_applyFastSQLPrepareToAllQueries covers it as well. The last argument builds test names, where
// gtest allows no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Prepare, LimitZeroSkipTest,
    ::testing::Values(SkipCase{"Hive013RunsTheQuery",
                               [](DruneSettings& io) {
                                   io.m_hiveMajorVersion = 0;
                                   io.m_hiveMinorVersion = 13;
                               },
                               SELECT_TWO, false, true, 2},
                      SkipCase{"Hive013WithFastPrepareReportsNone",
                               [](DruneSettings& io) {
                                   io.m_hiveMajorVersion = 0;
                                   io.m_hiveMinorVersion = 13;
                                   io.m_fastSQLPrepare = true;
                               },
                               SELECT_TWO, false, false, 0},
                      SkipCase{"DisableLimitZeroRunsTheQuery", [](DruneSettings& io) { io.m_disableLimitZero = true; },
                               SELECT_TWO, false, true, 2},
                      SkipCase{"ParametersRunTheQuery", [](DruneSettings&) {}, SELECT_TWO, true, true, 2},
                      SkipCase{"ShowUnderFastPrepareRuns", [](DruneSettings& io) { io.m_fastSQLPrepare = true; },
                               "SHOW TABLES", false, true, 3},
                      SkipCase{"ShowUnderFastPrepareForAllReportsNone",
                               [](DruneSettings& io) {
                                   io.m_fastSQLPrepare = true;
                                   io.m_applyFastSQLPrepareToAllQueries = true;
                               },
                               "SHOW TABLES", false, false, 0}),
    [](const ::testing::TestParamInfo<SkipCase>& in_info) { return in_info.param.name; });

TEST_F(ResultSetSchemaTest, PreparedColumnsNameTheServersColumnsUpToTheirCount)
{
    Start(ServerOptions(), Synchronous);
    Tavro::DSI::DSIResultSetColumns prepared(true);
    // Three names against the five columns selected below. All are prepared as SQL_VARCHAR, so a
    // type of SQL_INTEGER or SQL_DOUBLE in the result must have come from the server. Detach
    // releases each column from its holder as it goes into the list.
    for (const char* name : {"p1", "p2", "p3"})
    {
        prepared.AddColumn(Tavro::Drune::DruneHiveResultSetUtilities::CreateResultSetBasicColumn(
                               "", "", "", name, SQL_VARCHAR, Settings())
                               .Detach());
    }
    Tavro::Drune::_DruneResultSetSchema schema;
    // A plain pointer: prepared is declared before schema and so outlives it.
    schema.m_preparedColumns = &prepared;
    auto context =
        Context("SELECT c_int, c_string, c_double, c_date, c_bigint FROM all_types", false, nullptr, &schema);
    m_client->Execute(*context);
    Tavro::DSI::IColumns& columns = *schema.m_columns;
    // c_date and c_bigint have no prepared name and are left out.
    ASSERT_EQ(3, columns.GetColumnCount());
    const std::pair<const char*, int16_t> expected[] = {{"p1", SQL_INTEGER}, {"p2", SQL_VARCHAR}, {"p3", SQL_DOUBLE}};
    for (uint16_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected[i].first, NameOf(*columns.GetColumn(i)));
        EXPECT_EQ(expected[i].second, columns.GetColumn(i)->GetMetadata()->GetSqlType());
    }
    EXPECT_TRUE(schema.m_isFromExecution);
}

// The columns a result leaves behind are taken by the next statement only
// when its prepared columns carry the same names: a changed name or count
// types the columns anew, under the new names.
TEST_F(ResultSetSchemaTest, KeptColumnsAreTakenAgainOnlyUnderTheSameNames)
{
    Start(ServerOptions(), Synchronous);
    // The names prepared for one run, and whether that run should get the column object kept from
    // the run before.
    struct Round
    {
        std::vector<std::string> names;
        bool isTakenAgain;
    };
    // Each round is judged against the one before it. Round 1 has nothing to take; round 2 repeats
    // its names and takes the columns. Round 3 changes the last name, round 4 changes names at an
    // equal count, and round 5 has fewer names. Round 6 repeats round 5 and takes them again.
    const Round rounds[] = {{{"p1", "p2", "p3"}, false}, {{"p1", "p2", "p3"}, true}, {{"p1", "p2", "q3"}, false},
                            {{"p1", "q3", "p2"}, false}, {{"p1", "p2"}, false},      {{"p1", "p2"}, true}};
    const Tavro::DSI::IColumns* kept = nullptr;
    for (const Round& round : rounds)
    {
        SCOPED_TRACE(round.names.size());
        Tavro::DSI::DSIResultSetColumns prepared(true);
        for (const std::string& name : round.names)
        {
            prepared.AddColumn(Tavro::Drune::DruneHiveResultSetUtilities::CreateResultSetBasicColumn(
                                   "", "", "", name, SQL_VARCHAR, Settings())
                                   .Detach());
        }
        // Schema, prepared list and context are new in each round, so a column object seen twice
        // must have been carried over by m_client.
        Tavro::Drune::_DruneResultSetSchema schema;
        schema.m_preparedColumns = &prepared;
        auto context = Context("SELECT c_int, c_string, c_double FROM all_types", false, nullptr, &schema);
        m_client->Execute(*context);
        Tavro::DSI::IColumns* columns = schema.m_columns;
        ASSERT_NE(nullptr, columns);
        // Compares addresses: the same object means taken again, another means typed anew.
        EXPECT_EQ(round.isTakenAgain, columns == kept);
        ASSERT_EQ(round.names.size(), columns->GetColumnCount());
        for (uint16_t i = 0; i < columns->GetColumnCount(); ++i)
        {
            EXPECT_EQ(round.names[i], NameOf(*columns->GetColumn(i)));
        }
        // The address is noted before KeepResultColumns leaves the columns with the client for the
        // next round.
        kept = columns;
        m_client->KeepResultColumns(*context);
    }
}

TEST_F(ResultSetSchemaTest, TheMetadataOfANeverExecutedStatementIsRefused)
{
    Start(ServerOptions(), Synchronous);
    auto context = Context("SELECT 1", false);
    // Unlike GetResultSetSchema, which sends a probe for a statement that has not run, this call
    // needs an executed one and throws. The error is matched by its message key.
    EXPECT_EQ("DruneQueryNotExecutedError",
              CatchKeyAndState([&] { m_client->GetHiveResultSetSchema(*context); }).m_key);
}

TEST_F(ResultSetSchemaTest, ACacheSlotIsFilledOnceAndServedAfterwards)
{
    Start(ServerOptions(), Synchronous);
    auto context = Context("SELECT c_int, c_string FROM all_types", false);
    m_client->Execute(*context);
    // Execute may already have asked for metadata, so the check at the end counts from here and
    // not from zero.
    const size_t before = m_server->CallCount("GetResultSetMetadata");
    auto& first = m_client->RetrieveAndCacheResultSetMetadata(context->m_executeResp.operationHandle,
                                                              Tavro::Drune::DRUNE_SCHEMA_SLOT_SERVER_PROPERTY, nullptr);
    auto& second = m_client->RetrieveAndCacheResultSetMetadata(
        context->m_executeResp.operationHandle, Tavro::Drune::DRUNE_SCHEMA_SLOT_SERVER_PROPERTY, nullptr);
    // The call returns a reference; equal addresses show that both calls gave the same stored
    // list, not two equal copies.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(2u, second.size());
    // Two requests for the slot, one call to the server: the first filled it and the second was
    // answered from it.
    EXPECT_EQ(before + 1, m_server->CallCount("GetResultSetMetadata"));
}

} // namespace
