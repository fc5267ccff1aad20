// The HiveServer1 client's result schema against the test server's
// HiveServer1 mode: what a statement reports before it runs (the LIMIT 0
// form, fast prepare, an execution) by settings, Hive version and statement
// kind; the retry of a refused LIMIT 0 form; prepared columns; and getSchema
// asked once per execution.
#include "thrift_hive_server_testing.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"

#include <sqlext.h>

#include <algorithm>
#include <functional>

using namespace FerrowTest;
using Tavro::Drune::DruneSettings;

namespace {

const char SELECT_TWO[] = "SELECT c_int, c_string FROM all_types";

std::string NameOf(Tavro::DSI::IColumn& in_column)
{
    Tavro::Support::tavro_wstring name;
    in_column.GetName(name);
    return name.GetAsUTF8();
}

std::vector<std::string> NamesOf(Tavro::DSI::IColumns& in_columns)
{
    std::vector<std::string> names;
    for (uint16_t i = 0; i < in_columns.GetColumnCount(); ++i)
    {
        names.push_back(NameOf(*in_columns.GetColumn(i)));
    }
    return names;
}

std::string LimitZeroForm(const std::string& in_query)
{
    return "SELECT * FROM (" + in_query + ") LIMIT_ZERO LIMIT 0";
}

// How the columns of a statement not yet run were learnt.
enum class Road
{
    None,      // an empty list, the server untouched
    LimitZero, // its LIMIT 0 form ran, the statement did not
    Execute    // the statement ran
};

struct PrepareCase
{
    const char* name;
    std::function<void(DruneSettings&)> settings;
    const char* query;
    bool hasParameters;
    Road road;
    std::vector<std::string> columns;
};

class ThriftHivePrepareTest : public ThriftHiveClientServerTest, public ::testing::WithParamInterface<PrepareCase>
{
};

TEST_P(ThriftHivePrepareTest, TheColumnsComeFromTheRoadTheSettingsChoose)
{
    const PrepareCase& one = GetParam();
    m_settings.m_hiveMajorVersion = 0;
    m_settings.m_hiveMinorVersion = 14;
    one.settings(m_settings);
    std::unique_ptr<DruneQueryExecutionContext> context = Context(one.query);
    context->m_skipLimitZeroQuery = one.hasParameters;
    Tavro::DSI::IColumns* columns = nullptr;
    ASSERT_EQ("", RaisedErrorText([&] { columns = m_client->GetResultSetSchema(*context); }));
    ASSERT_NE(nullptr, columns);
    EXPECT_EQ(one.columns, NamesOf(*columns));
    EXPECT_EQ(Road::Execute == one.road, context->m_hasExecuted);
    std::vector<std::string> expected;
    if (Road::LimitZero == one.road)
    {
        expected = {"execute " + LimitZeroForm(one.query), "getSchema", "clean"};
    }
    else if (Road::Execute == one.road)
    {
        expected = {std::string("execute ") + one.query, "getSchema"};
    }
    EXPECT_EQ(expected, CallsSinceConnect());
    // Asked again, the columns are known; an executed statement is not run
    // again by a later execution of the same context.
    EXPECT_EQ(columns, m_client->GetResultSetSchema(*context));
    m_client->Execute(*context);
    const std::vector<std::string> calls = CallsSinceConnect();
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), std::string("execute ") + one.query));
}

void Hive13(DruneSettings& io)
{
    io.m_hiveMinorVersion = 13;
}

void FastPrepare(DruneSettings& io)
{
    io.m_fastSQLPrepare = true;
}

const char WITH_QUERY[] = "WITH t AS (SELECT c_int FROM all_types) SELECT c_int FROM t";
const char INSERT_QUERY[] = "INSERT INTO all_types (c_int) VALUES (7)";
const std::vector<std::string> SELECT_TWO_COLUMNS = {"c_int", "c_string"};

INSTANTIATE_TEST_SUITE_P(
    GetResultSetSchema, ThriftHivePrepareTest,
    ::testing::Values(
        PrepareCase{"SelectOnHive014ProbesLimitZero", [](DruneSettings&) {}, SELECT_TWO, false, Road::LimitZero,
                    SELECT_TWO_COLUMNS},
        PrepareCase{"SelectOnHive014ProbesEvenUnderFastPrepare", FastPrepare, SELECT_TWO, false, Road::LimitZero,
                    SELECT_TWO_COLUMNS},
        PrepareCase{"SelectOnHive013Runs", Hive13, SELECT_TWO, false, Road::Execute, SELECT_TWO_COLUMNS},
        PrepareCase{"SelectOnHive013UnderFastPrepareReportsNone",
                    [](DruneSettings& io) {
                        Hive13(io);
                        FastPrepare(io);
                    },
                    SELECT_TWO, false, Road::None, {}},
        PrepareCase{"SelectWithParametersRuns", [](DruneSettings&) {}, SELECT_TWO, true, Road::Execute,
                    SELECT_TWO_COLUMNS},
        PrepareCase{"SelectWithParametersUnderFastPrepareReportsNone", FastPrepare, SELECT_TWO, true, Road::None, {}},
        PrepareCase{"DisableLimitZeroRuns", [](DruneSettings& io) { io.m_disableLimitZero = true; }, SELECT_TWO, false,
                    Road::Execute, SELECT_TWO_COLUMNS},
        PrepareCase{"WithRuns", [](DruneSettings&) {}, WITH_QUERY, false, Road::Execute, {"c_int"}},
        PrepareCase{"WithUnderFastPrepareReportsNone", FastPrepare, WITH_QUERY, false, Road::None, {}},
        PrepareCase{"ShowUnderFastPrepareRuns", FastPrepare, "SHOW TABLES", false, Road::Execute, {"tableName"}},
        PrepareCase{"ShowUnderFastPrepareForAllReportsNone",
                    [](DruneSettings& io) {
                        FastPrepare(io);
                        io.m_applyFastSQLPrepareToAllQueries = true;
                    },
                    "SHOW TABLES", false, Road::None, {}},
        PrepareCase{"InsertRuns", [](DruneSettings&) {}, INSERT_QUERY, false, Road::Execute, {}},
        PrepareCase{"InsertUnderFastPrepareReportsNone", FastPrepare, INSERT_QUERY, false, Road::None, {}}),
    [](const ::testing::TestParamInfo<PrepareCase>& in_info) { return in_info.param.name; });

TEST_F(ThriftHiveClientServerTest, ARefusedLimitZeroFormIsRetriedWithTheUntranslatedText)
{
    m_settings.m_hiveMinorVersion = 14;
    const std::string translated = "SELECT no_such_column FROM all_types";
    const std::string untranslated = "SELECT c_int FROM all_types";
    std::unique_ptr<DruneQueryExecutionContext> context = Context(translated, &untranslated);
    Tavro::DSI::IColumns* columns = m_client->GetResultSetSchema(*context);
    ASSERT_NE(nullptr, columns);
    EXPECT_EQ((std::vector<std::string>{"c_int"}), NamesOf(*columns));
    EXPECT_FALSE(context->m_hasExecuted);
    EXPECT_EQ((std::vector<std::string>{"execute " + LimitZeroForm(translated), "execute " + LimitZeroForm(untranslated),
                                        "getSchema", "clean"}),
              CallsSinceConnect());
}

TEST_F(ThriftHiveClientServerTest, WhenBothLimitZeroFormsAreRefusedPreparingGoesOnWithoutAnError)
{
    m_settings.m_hiveMinorVersion = 14;
    m_settings.m_fastSQLPrepare = true;
    const std::string translated = "SELECT no_such_column FROM all_types";
    const std::string untranslated = "SELECT other_missing_column FROM all_types";
    std::unique_ptr<DruneQueryExecutionContext> context = Context(translated, &untranslated);
    Tavro::DSI::IColumns* columns = nullptr;
    EXPECT_EQ("", RaisedErrorText([&] { columns = m_client->GetResultSetSchema(*context); }));
    // Fast prepare answers next: no columns, and nothing more was sent.
    ASSERT_NE(nullptr, columns);
    EXPECT_EQ(0, columns->GetColumnCount());
    EXPECT_EQ((std::vector<std::string>{"execute " + LimitZeroForm(translated),
                                        "execute " + LimitZeroForm(untranslated)}),
              CallsSinceConnect());
}

TEST_F(ThriftHiveClientServerTest, PreparedColumnsNameTheFieldsUpToTheirCountAndGetSchemaIsAskedOnce)
{
    Tavro::DSI::DSIResultSetColumns prepared(true);
    for (const char* name : {"p1", "p2"})
    {
        prepared.AddColumn(Tavro::Drune::DruneHiveResultSetUtilities::CreateResultSetBasicColumn(
                               "", "", "", name, SQL_VARCHAR, m_settings)
                               .Detach());
    }
    Tavro::Drune::_DruneResultSetSchema schema;
    schema.m_preparedColumns = &prepared;
    std::unique_ptr<DruneQueryExecutionContext> context =
        Context("SELECT c_int, c_string, c_double FROM all_types", nullptr, &schema);
    m_client->Execute(*context);
    for (int ask = 0; ask < 2; ++ask)
    {
        Tavro::DSI::IColumns* columns = m_client->GetResultSetSchema(*context);
        ASSERT_NE(nullptr, columns);
        ASSERT_EQ((std::vector<std::string>{"p1", "p2"}), NamesOf(*columns));
        // The server types them.
        EXPECT_EQ(SQL_INTEGER, columns->GetColumn(0)->GetMetadata()->GetSqlType());
        Tavro::Support::tavro_wstring label;
        columns->GetColumn(0)->GetCatalogName(label);
        EXPECT_EQ("SPARK", label.GetAsUTF8());
        columns->GetColumn(0)->GetSchemaName(label);
        EXPECT_EQ("ResultSetSchema", label.GetAsUTF8());
        columns->GetColumn(0)->GetTableName(label);
        EXPECT_EQ("ResultSetTable", label.GetAsUTF8());
    }
    EXPECT_TRUE(schema.m_isFromExecution);
    EXPECT_EQ(2u, context->m_dataRetrievers.size());
    EXPECT_EQ(1u, m_server->CallCount("getSchema"));
}

TEST_F(ThriftHiveClientServerTest, ALostGetSchemaRunsTheStatementAgainARefusedOneIsTheServersError)
{
    {
        Fail("getSchema", 1, FaultKind::DropConnection);
        std::unique_ptr<DruneQueryExecutionContext> context = Context(SELECT_TWO);
        ASSERT_EQ("", RaisedErrorText([&] { m_client->Execute(*context); }));
        EXPECT_EQ(SELECT_TWO_COLUMNS, NamesOf(*m_client->GetResultSetSchema(*context)));
        const std::vector<std::string> calls = CallsSinceConnect();
        EXPECT_EQ(2, std::count(calls.begin(), calls.end(), std::string("execute ") + SELECT_TWO));
        EXPECT_EQ(2u, ReadAllRows(*context).size());
    }
    {
        Fail("getSchema", 1, FaultKind::ErrorStatus);
        std::unique_ptr<DruneQueryExecutionContext> context = Context(SELECT_TWO);
        const RaisedKeyAndState raised = CatchKeyAndState([&] { m_client->Execute(*context); });
        EXPECT_EQ("DruneThriftHiveClientError", raised.m_key);
        EXPECT_EQ("HY000", raised.m_state);
    }
}

} // namespace
