// The catalog requests of the HiveServer2 client against the test server:
// catalogs, schemas and tables through the TCLIService calls, with and
// without server catalogs; the recovery from lost connections and forgotten
// sessions; columns through GetColumns or DESC; primary and foreign keys as
// fetchable contexts; the SHOW and DESC forms; and the bulk table load.
#include "statement_execution_testing.h"

#include "driver/DataEngine/DruneCatalogMetadataCache.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/Variant.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

using namespace FerrowTest;
using FerrowTestServer::ServerOptions;
using Tavro::Drune::DruneSettings;
using Tavro::Drune::DruneTableDescription;
using Tavro::Support::tavro_wstring;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());
::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

using Descriptions = std::vector<DruneTableDescription>;
using Names = std::vector<std::string>;

// The type is joined to the name with a colon, so one comparison checks both. A table without a
// type keeps the colon, as "all_types:" does in the spark2 case of EmptyTableTypes.
Names NamesOf(const Descriptions& in_tables)
{
    Names names;
    for (const DruneTableDescription& table : in_tables)
    {
        names.push_back(table.m_tableName + ":" + table.m_tableType);
    }
    return names;
}

// The key and the parameters of the error a call raises.
struct RaisedError
{
    std::string key;
    std::string state;
    Names parameters;
};

// Runs the call and copies what the ErrorException carries. A call that raises nothing gives a
// default RaisedError, so an empty key means success. An exception of another type passes through
// and fails the test that made the call.
RaisedError Raised(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        // A custom state takes precedence over the state key. The SQLState made for the key is a
        // temporary that lives until the end of this initializer, long enough for its characters
        // to be copied into the string.
        RaisedError raised{e.GetMessageKeyOrText().GetAsUTF8(),
                           e.HasCustomState() ? e.GetCustomState().c_str()
                                              : Tavro::Support::SQLState(e.GetStateKey()).c_str(),
                           {}};
        for (const tavro_wstring& parameter : e.GetMessageParams())
        {
            raised.parameters.push_back(parameter.GetAsUTF8());
        }
        return raised;
    }
    return RaisedError();
}

// Names come back in column order, so comparisons against this list also check the order of the
// columns.
Names ColumnNames(Tavro::DSI::IColumns& in_columns)
{
    Names names;
    for (uint16_t i = 0; i < in_columns.GetColumnCount(); ++i)
    {
        tavro_wstring name;
        in_columns.GetColumn(i)->GetName(name);
        names.push_back(name.GetAsUTF8());
    }
    return names;
}

std::string SchemaOf(Tavro::DSI::IColumn& in_column)
{
    tavro_wstring schema;
    in_column.GetSchemaName(schema);
    return schema.GetAsUTF8();
}

// Fixture for the catalog tests. A test sets up the server and the settings through StartServer,
// calls m_client, then compares the results and the calls the server recorded since the mark.
class CatalogClientTest : public ServerClientTest
{
protected:
    // A server with catalogs of its own when in_catalogs.
    void StartServer(bool in_catalogs, const std::function<void(ServerOptions&)>& in_server = nullptr,
                     const std::function<void(DruneSettings&)>& in_settings = nullptr)
    {
        // Order matters: the options get the catalog flag first and in_server runs after it, so a
        // test can override whatever is set here. The settings below follow the same pattern, with
        // in_settings last.
        ServerOptions options;
        options.serverCatalogs = in_catalogs;
        if (in_server)
        {
            in_server(options);
        }
        Start(options, [&](DruneSettings& io) {
            io.m_isEnableMultipleCatalogsSupport = in_catalogs;
            // Asynchronous execution could add GetOperationStatus polls, which CatalogCalls does
            // not filter out and which would upset the exact call lists. The tests of waiting turn
            // it on themselves after the start.
            io.m_useAsyncExec = false;
            if (in_settings)
            {
                in_settings(io);
            }
        });
    }

    // The calls since the mark, without the connection's own bookkeeping.
    Names CatalogCalls() const
    {
        // The filter works on prefixes: rfind with position 0 can match only at the start of the
        // text. Statements stay in with their text, as "ExecuteStatement SHOW SCHEMAS", and so
        // does an OpenSession made by a recovery.
        Names calls;
        for (const std::string& call : CallsSinceMark())
        {
            if (0 != call.rfind("CloseOperation", 0) && 0 != call.rfind("GetResultSetMetadata", 0) &&
                0 != call.rfind("FetchResults", 0))
            {
                calls.push_back(call);
            }
        }
        return calls;
    }

    // Counts over the unfiltered calls, so FetchResults, CloseOperation and GetOperationStatus can
    // be counted too. The whole recorded text must match: a statement needs its SQL, as in
    // "ExecuteStatement SHOW FUNCTIONS".
    size_t CountSinceMark(const std::string& in_call) const
    {
        const Names calls = CallsSinceMark();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), in_call));
    }

    // The lists GetTables fills: regular tables and views, local temporary views, global temporary
    // views. The fixture does not empty them between calls, so a test that expects a list to be
    // empty after a second call clears it first.
    Descriptions m_tables;
    Descriptions m_local;
    Descriptions m_global;
};

// Catalogs and schemas through the API.

TEST_F(CatalogClientTest, ServerWithoutCatalogsListsTheSyntheticCatalogWithoutARequest)
{
    StartServer(false);
    Names catalogs;
    m_client->GetCatalogs(catalogs);
    EXPECT_EQ(Names({"SPARK"}), catalogs);
    // Checked on the unfiltered calls, so not even a fetch or a close may have gone out.
    EXPECT_TRUE(CallsSinceMark().empty());
}

TEST_F(CatalogClientTest, ServerWithCatalogsListsItsOwnThroughGetCatalogs)
{
    StartServer(true);
    Names catalogs;
    m_client->GetCatalogs(catalogs);
    EXPECT_EQ(Names({"spark_catalog"}), catalogs);
    EXPECT_EQ(Names({"GetCatalogs"}), CatalogCalls());
}

// The synthetic name is recognized in any case, "spark" as well as "SPARK". The error carries the
// name as the caller wrote it, the request that was refused and the word "API"; the query form of
// the same refusal ends in "query" instead.
TEST_F(CatalogClientTest, SyntheticCatalogOnACatalogServerIsRefusedBeforeAnyRequest)
{
    StartServer(true);
    Names schemas;
    RaisedError raised = Raised([&] { m_client->GetSchemaNames("spark", "spark_catalog", schemas); });
    EXPECT_EQ("TEServerSupportsCatalogButSyntheticCatalogUsedError", raised.key);
    EXPECT_EQ("HY000", raised.state);
    EXPECT_EQ(Names({"spark", "GetSchemas", "API"}), raised.parameters);
    raised = Raised([&] { m_client->GetTables(m_tables, m_local, m_global, "SPARK", "spark_catalog", "default"); });
    EXPECT_EQ(Names({"SPARK", "GetTables", "API"}), raised.parameters);
    // Covers both refusals above, since the mark has not moved since the start. For the same
    // reason the single GetSchemas expected further down must come from the allowed call.
    EXPECT_TRUE(CallsSinceMark().empty());

    // Allowed in API calls: sent, and the server knows no such catalog.
    DruneSettingsOverride allowed(Settings().m_isSyntheticCatalogAllowedInApiCalls, true);
    m_client->GetSchemaNames("spark", "spark_catalog", schemas);
    EXPECT_TRUE(schemas.empty());
    EXPECT_EQ(Names({"GetSchemas"}), CatalogCalls());
}

TEST_F(CatalogClientTest, SchemasOfTheServerCatalogThroughGetSchemas)
{
    StartServer(true);
    // The statements Prepare runs do not show among the calls since the mark; the exact list at
    // the end of the test relies on that.
    Prepare("CREATE DATABASE sales");
    Names schemas;
    m_client->GetSchemaNames("spark_catalog", "spark_catalog", schemas);
    EXPECT_EQ(Names({"default", "sales"}), schemas);
    EXPECT_EQ(Names({"GetSchemas"}), CatalogCalls());
}

// In a pattern an underscore matches one character of any kind. Sent unescaped, "a_b" would match
// the database axb as well and bring t2 into the result; the client has to escape it so that t1
// comes back alone.
TEST_F(CatalogClientTest, NamesAreSentAsPatternsThatMatchOnlyThemselves)
{
    StartServer(true);
    for (const char* statement : {"CREATE DATABASE a_b", "CREATE DATABASE axb", "CREATE TABLE a_b.t1 (x INT)",
                                  "CREATE TABLE axb.t2 (x INT)"})
    {
        Prepare(statement);
    }
    m_client->GetTables(m_tables, m_local, m_global, "spark_catalog", "spark_catalog", "a_b");
    EXPECT_EQ(Names({"t1:TABLE"}), NamesOf(m_tables));
    // The catalog is a pattern too: "spark_catalog" must not match "sparkXcatalog".
    Names schemas;
    m_client->GetSchemaNames("spark_catalog", "spark_catalog", schemas);
    // The three are default, a_b and axb.
    EXPECT_EQ(3u, schemas.size());
}

TEST_F(CatalogClientTest, TempSchemaIsSentAsTheDefaultDatabase)
{
    StartServer(false);
    cli::TStatus status;
    // Calls the API form directly, where GetTables would first choose between the API and SHOW
    // TABLES by m_getTablesWithQuery. The table found, all_types, lives in the default database,
    // which shows the name that replaced "#TEMP".
    m_client->GetTablesWithGetTablesAPICall("SPARK", "#TEMP", status, m_tables, m_local, m_global);
    EXPECT_EQ(Names({"all_types:TABLE"}), NamesOf(m_tables));
    EXPECT_EQ(Names({"GetTables"}), CatalogCalls());
}

TEST_F(CatalogClientTest, GetTablesRowsSplitIntoTablesLocalAndGlobalTemporaryViews)
{
    StartServer(false, [](ServerOptions& io) {
        // An entry holds the schema, the view name and the view's columns.
        io.catalog.temporaryViews = {{"", "local_view", {}}, {"global_temp", "shared_view", {}}};
    });
    m_client->GetTables(m_tables, m_local, m_global, "SPARK", "", "default");
    EXPECT_EQ(Names({"all_types:TABLE"}), NamesOf(m_tables));
    EXPECT_EQ(Names({"local_view:VIEW"}), NamesOf(m_local));
    EXPECT_TRUE(m_global.empty());
    // The second call must leave the regular list empty, so what the first call put there has to
    // go. The global list needs no clearing, having just been found empty.
    m_tables.clear();
    m_local.clear();
    // The schema is given in upper case although the server calls it "global_temp", so the match
    // must ignore case.
    m_client->GetTables(m_tables, m_local, m_global, "SPARK", "", "GLOBAL_TEMP");
    EXPECT_TRUE(m_tables.empty());
    EXPECT_EQ(Names({"shared_view:VIEW"}), NamesOf(m_global));
}

struct EmptyTypeCase
{
    const char* profile;
    const char* expected;
};

class EmptyTableTypes : public CatalogClientTest, public ::testing::WithParamInterface<EmptyTypeCase>
{
};

// The server sends empty table types under both profiles. With spark-extensions the client reads
// them as TABLE; with spark2 the type stays empty and the expected text ends at the colon.
TEST_P(EmptyTableTypes, ReadAsTableFromSparkProtocolV2)
{
    StartServer(false, [](ServerOptions& io) {
        // GetParam is a static member of the gtest parameter interface, which is why a lambda
        // without captures can call it.
        io.profile = FerrowTestServer::ProfileNamed(GetParam().profile);
        io.catalog.emptyTableTypes = true;
    });
    m_client->GetTables(m_tables, m_local, m_global, "SPARK", "", "default");
    EXPECT_EQ(Names({GetParam().expected}), NamesOf(m_tables));
}

INSTANTIATE_TEST_SUITE_P(Protocols, EmptyTableTypes,
                         ::testing::Values(EmptyTypeCase{"spark-extensions", "all_types:TABLE"},
                                           EmptyTypeCase{"spark2", "all_types:"}));

// GetFunctions returns a reference to a list the client keeps. Equal addresses show that the
// second call gave the same list, and the count of SHOW FUNCTIONS shows that it was not loaded
// again.
TEST_F(CatalogClientTest, FunctionListLoadsOncePerClientSorted)
{
    StartServer(false);
    const Names& first = m_client->GetFunctions();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    EXPECT_NE(first.end(), std::find(first.begin(), first.end(), "abs"));
    const Names& second = m_client->GetFunctions();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(1u, CountSinceMark("ExecuteStatement SHOW FUNCTIONS"));
}

// Recovery.

struct SessionRuleCase
{
    int32_t statusCode;
    const char* sqlState;
    int32_t errorCode;
    const char* message;
    // The value of m_invalidSessionAutoRecover for the case; when off, even a status that would
    // otherwise qualify must not recover.
    bool autoRecover;
    bool recovers;
};

// An invalid-handle status recovers whatever its code and message. An error status needs state
// HY000, the exact-case text "Invalid SessionHandle" and a suitable error code: 0 and 50000
// qualify, 10001 and 49999 do not. A success status never qualifies here, even with the right
// message.
TEST(InvalidSessionRule, DecidesFromStatusStateCodeAndMessage)
{
    const int32_t error = cli::TStatusCode::ERROR_STATUS;
    const SessionRuleCase cases[] = {
        {error, "HY000", 0, "Invalid SessionHandle: abc", true, true},
        {error, "HY000", 0, "Invalid SessionHandle: abc", false, false},
        {cli::TStatusCode::INVALID_HANDLE_STATUS, "HY000", 10001, "", true, true},
        {cli::TStatusCode::SUCCESS_WITH_INFO_STATUS, "HY000", 0, "Invalid SessionHandle", true, false},
        {error, "42000", 0, "Invalid SessionHandle", true, false},
        {error, "42000x", 0, "Invalid SessionHandle", true, false},
        {error, "HY000", 10001, "Invalid SessionHandle", true, false},
        {error, "HY000", 49999, "Invalid SessionHandle", true, false},
        {error, "HY000", 50000, "Invalid SessionHandle", true, true},
        {error, "HY000", 0, "invalid sessionhandle", true, false},
        {error, "08S01", 0, "Session closed", true, false},
    };
    // Declared before the settings, which are given its address, so that it is destroyed after
    // them.
    Tavro::Support::CriticalSection lock;
    DruneSettings settings(&lock, &lock, &lock);
    for (const SessionRuleCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.sqlState) + " " + std::to_string(c.errorCode) + " " + c.message);
        cli::TStatus status;
        status.statusCode = static_cast<cli::TStatusCode::type>(c.statusCode);
        // The __set_ methods of Thrift also mark an optional field as present. A plain assignment
        // would store the value but leave the field looking unset to code that checks the flag.
        status.__set_sqlState(c.sqlState);
        status.__set_errorCode(c.errorCode);
        status.__set_errorMessage(c.message);
        settings.m_invalidSessionAutoRecover = c.autoRecover;
        EXPECT_EQ(c.recovers, Tavro::Drune::DruneTCLIServiceUtils::IsInvalidSessionHandleError(status, settings));
    }
}

TEST_F(CatalogClientTest, ForgottenSessionIsReplacedOnceAndTheRequestSentAgain)
{
    StartServer(true);
    // The fault hits the first GetSchemas, so the client has to open a new session before it can
    // repeat the request.
    AddFault("call=GetSchemas,kind=invalid-session");
    Names schemas;
    m_client->GetSchemaNames("spark_catalog", "spark_catalog", schemas);
    EXPECT_EQ(Names({"default"}), schemas);
    const Names calls = CatalogCalls();
    // The least a recovery needs is the failed GetSchemas, an OpenSession and the repeated
    // GetSchemas. Other calls may come between, which is why the count has a lower bound and the
    // first and last are checked by position.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ("GetSchemas", calls.front());
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "OpenSession"));
    EXPECT_EQ("GetSchemas", calls.back());
}

TEST_F(CatalogClientTest, OneDroppedConnectionPerRequestIsRepairedASecondIsReported)
{
    StartServer(true);
    AddFault("call=GetCatalogs,kind=drop");
    Names catalogs;
    m_client->GetCatalogs(catalogs);
    EXPECT_EQ(Names({"spark_catalog"}), catalogs);

    // Each request repairs one drop of its own.
    AddFault("call=GetTables,kind=drop");
    m_client->GetTables(m_tables, m_local, m_global, "spark_catalog", "spark_catalog", "default");
    EXPECT_EQ(Names({"all_types:TABLE"}), NamesOf(m_tables));

    AddFault("call=GetSchemas,kind=drop");
    // The first fault drops the original request and this one drops the repeat. With the one
    // repair used up, the error reaches the caller.
    AddFault("call=GetSchemas,occurrence=2,kind=drop");
    Names schemas;
    const RaisedError raised = Raised([&] { m_client->GetSchemaNames("spark_catalog", "spark_catalog", schemas); });
    EXPECT_EQ("DruneConnFailedWithError", raised.key);
    EXPECT_EQ("08S01", raised.state);
}

TEST_F(CatalogClientTest, EveryCatalogRequestReportsASecondDropAsALostConnection)
{
    // Turned off so that GetColumns really sends its request; with the setting on and a Hive
    // version of 0.13 or later it would leave the columns to DESC.
    StartServer(false, nullptr, [](DruneSettings& io) { io.m_isGetColumnsWithQuery = false; });
    Tavro::DSI::DSIResultSetColumns columns;
    Tavro::Drune::DruneCatalogMetadataCache cache;
    Tavro::DSI::DSIResultSetColumns keyColumns;
    // GetPrimaryKeys needs a list of output columns to describe its result, and one column is
    // enough here because no row is read. Detach hands the new column over to the AutoPtr that
    // AddColumn takes.
    keyColumns.AddColumn(Tavro::Support::AutoPtr<Tavro::DSI::IColumn>(
        Tavro::Drune::DruneHiveResultSetUtilities::CreateResultSetBasicColumn("", "", "", "TABLE_CAT", SQL_VARCHAR,
                                                                              Settings())
            .Detach()));
    // The order is catalog, schema, table.
    const std::vector<Tavro::Support::Variant> restrictions = {tavro_wstring(), tavro_wstring("default"),
                                                               tavro_wstring("all_types")};
    // The requests are kept as callables because each one runs twice, once with one drop and once
    // with two. GetPrimaryKeys returns a raw pointer that the caller owns, hence the delete; when
    // the call raises there is nothing to delete.
    const std::vector<std::pair<const char*, std::function<void()>>> requests = {
        {"GetColumns",
         [&] {
             m_client->GetColumns(columns, tavro_wstring(), tavro_wstring("default"), tavro_wstring("all_types"),
                                  tavro_wstring(), nullptr);
         }},
        {"GetTables", [&] { m_client->GetTables(tavro_wstring(), tavro_wstring(), tavro_wstring(), cache); }},
        {"GetPrimaryKeys", [&] { delete m_client->GetPrimaryKeys(restrictions, keyColumns); }},
    };
    for (const auto& request : requests)
    {
        SCOPED_TRACE(request.first);
        // One drop is repaired.
        AddFault(std::string("call=") + request.first + ",kind=drop");
        // An empty key means that nothing was raised: the repeat of the request got through.
        EXPECT_EQ("", Raised(request.second).key);
        AddFault(std::string("call=") + request.first + ",kind=drop");
        AddFault(std::string("call=") + request.first + ",occurrence=2,kind=drop");
        const RaisedError raised = Raised(request.second);
        EXPECT_EQ("DruneConnFailedWithError", raised.key);
        EXPECT_EQ("08S01", raised.state);
        // The next request repairs the connection the drop left broken.
        Names schemas;
        m_client->GetSchemaNames("SPARK", "", schemas);
        EXPECT_EQ(Names({"default"}), schemas);
    }
}

// Columns.

TEST_F(CatalogClientTest, ColumnsRouteFollowsGetColumnsWithQueryAndTheHiveVersion)
{
    StartServer(false);
    struct Case
    {
        bool withQuery;
        uint16_t major;
        uint16_t minor;
        bool throughApi;
    };
    // The cases stand on both sides of version 0.13, the first for which DESC is used. 1.2 guards
    // against comparing the minor version by itself, since 2 is below 13 yet the version is later.
    // In the last case the setting is off, so even 3.0 goes through the API.
    for (const Case& c : {Case{true, 0, 12, true}, Case{true, 0, 13, false}, Case{true, 1, 2, false},
                          Case{false, 3, 0, true}})
    {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        Settings().m_isGetColumnsWithQuery = c.withQuery;
        Settings().m_hiveMajorVersion = c.major;
        Settings().m_hiveMinorVersion = c.minor;
        // The mark is moved by hand because every case runs against the same server and must see
        // its own calls alone.
        m_mark = m_server->Calls().size();
        Tavro::DSI::DSIResultSetColumns columns;
        // The return value tells whether the API route was taken. False means that nothing was
        // sent and the list was left empty; GetTableSchema below then gets the columns by DESC.
        EXPECT_EQ(c.throughApi, m_client->GetColumns(columns, tavro_wstring(), tavro_wstring("default"),
                                                     tavro_wstring("all_types"), tavro_wstring(), nullptr));
        EXPECT_EQ(c.throughApi ? Names({"GetColumns"}) : Names(), CatalogCalls());
        EXPECT_EQ(c.throughApi, columns.GetColumnCount() > 0);

        Tavro::DSI::DSIResultSetColumns described;
        m_mark = m_server->Calls().size();
        m_client->GetTableSchema(described, tavro_wstring("SPARK"), "", tavro_wstring("default"),
                                 tavro_wstring("all_types"), nullptr);
        EXPECT_EQ(c.throughApi ? Names({"GetColumns"}) : Names({"ExecuteStatement DESC `default`.`all_types`"}),
                  CatalogCalls());
        // Where GetColumns filled its list, both calls must name the same columns in the same
        // order. Where it did not, the described list is the one there is to read.
        EXPECT_EQ(ColumnNames(columns.GetColumnCount() > 0 ? columns : described), ColumnNames(described));
    }
}

TEST_F(CatalogClientTest, DecimalColumnsTakeSizeAndDigitsFromTheResultAtHiveLevelFour)
{
    StartServer(false, nullptr, [](DruneSettings& io) { io.m_isGetColumnsWithQuery = false; });
    Prepare("CREATE TABLE money (amount DECIMAL(18,4), label VARCHAR(20))");
    // The same table is read at two Hive levels. At level 4 the precision 18 and scale 4 come from
    // the result's size and digits; at level 3 they must not, which shows that the level decides.
    for (const int32_t level : {4, 3})
    {
        SCOPED_TRACE(level);
        Settings().m_hiveVersionClass = level;
        Tavro::DSI::DSIResultSetColumns columns;
        Tavro::Drune::DruneColumnRemarkMap remarks;
        ASSERT_TRUE(m_client->GetColumns(columns, tavro_wstring(), tavro_wstring("default"), tavro_wstring("money"),
                                         tavro_wstring(), &remarks));
        ASSERT_EQ(2u, columns.GetColumnCount());
        Tavro::Support::SqlTypeMetadata& amount = *columns.GetColumn(0)->GetMetadata();
        EXPECT_EQ(SQL_DECIMAL, amount.GetSqlType());
        if (4 == level)
        {
            EXPECT_EQ(18, amount.GetPrecision());
            EXPECT_EQ(4, amount.GetScale());
        }
        else
        {
            // From the type name alone: not the table's precision.
            EXPECT_FALSE(18 == amount.GetPrecision() && 4 == amount.GetScale());
        }
        EXPECT_EQ("default", SchemaOf(*columns.GetColumn(1)));
        // One entry for two columns, because the outer key of the map is the catalog and not the
        // column.
        EXPECT_EQ(1u, remarks.size());
    }
}

// The temporary schema goes by DESC even though m_isGetColumnsWithQuery is off, and the schema is
// left out of the statement. The columns still report it as the caller wrote it, "#Temp".
TEST_F(CatalogClientTest, TempSchemaColumnsComeFromDescWithoutTheSchema)
{
    StartServer(false, nullptr, [](DruneSettings& io) { io.m_isGetColumnsWithQuery = false; });
    Tavro::DSI::DSIResultSetColumns columns;
    m_client->GetTableSchema(columns, tavro_wstring("SPARK"), "", tavro_wstring("#Temp"), tavro_wstring("all_types"),
                             nullptr);
    // The quoted-identifier manager quotes the names of a DESC.
    EXPECT_EQ(Names({"ExecuteStatement DESC `all_types`"}), CatalogCalls());
    ASSERT_GT(columns.GetColumnCount(), 0);
    EXPECT_EQ("#Temp", SchemaOf(*columns.GetColumn(0)));
}

TEST_F(CatalogClientTest, MoreThanOnePageOfColumnsIsReadInOrder)
{
    // Direct results are turned off so that the rows come through FetchResults calls, which the
    // test counts.
    StartServer(false, nullptr, [](DruneSettings& io) {
        io.m_isGetColumnsWithQuery = false;
        io.m_enableDirectResults = false;
    });
    // 26 tables of 2000 columns: 52000 rows, more than one 50000-row page.
    std::string columnList;
    for (int i = 0; i < 2000; ++i)
    {
        // Builds "c0 INT, c1 INT" and so on. The parentheses are needed because + binds tighter
        // than the conditional operator.
        columnList += (0 == i ? "c" : ", c") + std::to_string(i) + " INT";
    }
    for (char table = 'a'; table <= 'z'; ++table)
    {
        Prepare(std::string("CREATE TABLE wide_") + table + " (" + columnList + ")");
    }
    Tavro::DSI::DSIResultSetColumns columns;
    // GetColumns takes the table name as a pattern, so the underscore is escaped to stand for
    // itself and the percent sign matches the letter that ends each name.
    ASSERT_TRUE(m_client->GetColumns(columns, tavro_wstring(), tavro_wstring("default"), tavro_wstring("wide\\_%"),
                                     tavro_wstring(), nullptr));
    // Column indexes are uint16_t, so the total must stay at or below 65535. 52000 fits; 33 tables
    // of this width would give 66000 and wrap.
    ASSERT_EQ(52000u, columns.GetColumnCount());
    EXPECT_GE(CountSinceMark("FetchResults"), 2u);
    // The indexes cover the first and last column of the first table, the start of the second,
    // both sides of the page boundary at 50000 and the very last column.
    for (const uint16_t index : {0, 1999, 2000, 49999, 50000, 51999})
    {
        tavro_wstring name;
        tavro_wstring table;
        columns.GetColumn(index)->GetName(name);
        columns.GetColumn(index)->GetTableName(table);
        // Index 49999 must be c1999 of wide_y (49999 / 2000 = 24) and index 50000 must be c0 of
        // wide_z, so a row lost or repeated between the pages would show here.
        EXPECT_EQ("c" + std::to_string(index % 2000), name.GetAsUTF8());
        EXPECT_EQ(std::string("wide_") + static_cast<char>('a' + index / 2000), table.GetAsUTF8());
    }
}

// The rows of one reply name several tables: each column keeps its own
// table, and its remark lands under that table.
TEST_F(CatalogClientTest, ColumnsOfSeveralTablesKeepTheirOwnTableAndRemarks)
{
    StartServer(false, nullptr, [](DruneSettings& io) { io.m_isGetColumnsWithQuery = false; });
    Prepare("CREATE TABLE pair_a (a1 INT, a2 STRING)");
    Prepare("CREATE TABLE pair_b (b1 INT)");
    Tavro::DSI::DSIResultSetColumns columns;
    Tavro::Drune::DruneColumnRemarkMap remarks;
    ASSERT_TRUE(m_client->GetColumns(columns, tavro_wstring(), tavro_wstring("default"), tavro_wstring("pair\\_%"),
                                     tavro_wstring(), &remarks));
    EXPECT_EQ(Names({"a1", "a2", "b1"}), ColumnNames(columns));
    Names tables;
    for (uint16_t index = 0; index < columns.GetColumnCount(); ++index)
    {
        tavro_wstring table;
        columns.GetColumn(index)->GetTableName(table);
        tables.push_back(table.GetAsUTF8());
    }
    EXPECT_EQ(Names({"pair_a", "pair_a", "pair_b"}), tables);
    ASSERT_EQ(1u, remarks.size());
    // The catalog key is taken from the map itself, so the lookups below do not depend on which
    // name the client files the remarks under.
    const std::string catalog = remarks.begin()->first.GetAsUTF8();
    const struct
    {
        const char* table;
        Names columns;
    } expected[] = {{"pair_a", {"a1", "a2"}}, {"pair_b", {"b1"}}};
    for (const auto& e : expected)
    {
        // A new list for each table, so that the names found for pair_a cannot carry over into the
        // check of pair_b.
        Tavro::Drune::DruneColumnRemarks drained;
        Tavro::Drune::DruneUtils::RetrieveColumnRemarks(remarks, catalog, "default", e.table, drained);
        Names remarked;
        for (const auto& remark : drained)
        {
            remarked.push_back(remark.first.GetAsUTF8());
        }
        EXPECT_EQ(e.columns, remarked) << e.table;
    }
}

class DescEnd : public CatalogClientTest, public ::testing::WithParamInterface<const char*>
{
};

// The server appends three rows to the real columns, the first holding the marker under test. If
// the client read past it, "# col_name" and a second "day" would appear in the list.
TEST_P(DescEnd, StopsTheColumnList)
{
    StartServer(false, [](ServerOptions& io) {
        io.catalog.descExtraRows = {{GetParam(), "", ""}, {"# col_name", "data_type", "comment"}, {"day", "int", ""}};
    });
    Prepare("CREATE TABLE parted (id INT, day INT)");
    Tavro::DSI::DSIResultSetColumns columns;
    m_client->GetTableSchema(columns, tavro_wstring("SPARK"), "", tavro_wstring("default"), tavro_wstring("parted"),
                             nullptr);
    EXPECT_EQ(Names({"id", "day"}), ColumnNames(columns));
}

INSTANTIATE_TEST_SUITE_P(Markers, DescEnd, ::testing::Values("# Partition Information", ""));

// The client supplies this table's two columns by itself. Schema and table name are matched in any
// case, and the Unicode setting makes the type SQL_WVARCHAR.
TEST_F(CatalogClientTest, SystemEnvironmentTableIsDescribedWithoutARequest)
{
    StartServer(false, nullptr, [](DruneSettings& io) { io.m_useUnicodeSqlCharacterTypes = true; });
    Tavro::DSI::DSIResultSetColumns columns;
    m_client->GetTableSchema(columns, tavro_wstring("spark"), "", tavro_wstring("SPARK_SYSTEM"),
                             tavro_wstring("Spark_System"), nullptr);
    EXPECT_EQ(Names({"envkey", "envvalue"}), ColumnNames(columns));
    EXPECT_EQ(SQL_WVARCHAR, columns.GetColumn(1)->GetMetadata()->GetSqlType());
    EXPECT_TRUE(CallsSinceMark().empty());
}

TEST_F(CatalogClientTest, SyntheticCatalogInGetColumnsIsRefused)
{
    // With the setting off GetColumns takes the API route, where the synthetic name would
    // otherwise be sent to a server that has catalogs of its own.
    StartServer(true, nullptr, [](DruneSettings& io) { io.m_isGetColumnsWithQuery = false; });
    Tavro::DSI::DSIResultSetColumns columns;
    const RaisedError raised = Raised([&] {
        m_client->GetColumns(columns, tavro_wstring("SPARK"), tavro_wstring("default"), tavro_wstring("all_types"),
                             tavro_wstring(), nullptr);
    });
    EXPECT_EQ(Names({"SPARK", "GetColumns", "API"}), raised.parameters);
    EXPECT_TRUE(CallsSinceMark().empty());
}

// Keys.

class KeysClientTest : public CatalogClientTest
{
protected:
    // The parent comes first because the child's foreign key refers to it.
    void PrepareKeys()
    {
        Prepare("CREATE TABLE parent (id INT PRIMARY KEY, name STRING)");
        Prepare("CREATE TABLE child (cid INT PRIMARY KEY, pid INT REFERENCES parent(id))");
    }

    // Builds the list of result columns the key calls fill in. The fixture owns it, and the next
    // call replaces it, so a returned reference is good only until then.
    Tavro::DSI::DSIResultSetColumns& OutputColumns(const Names& in_names)
    {
        m_output.reset(new Tavro::DSI::DSIResultSetColumns(true));
        for (const std::string& name : in_names)
        {
            // These four hold numbers and are made SQL_SMALLINT; every other name becomes
            // SQL_VARCHAR. A new numeric column has to be added to this test.
            const bool isNumber = "KEY_SEQ" == name || "UPDATE_RULE" == name || "DELETE_RULE" == name ||
                                  "DEFERRABILITY" == name;
            const int16_t type = isNumber ? SQL_SMALLINT : SQL_VARCHAR;
            m_output->AddColumn(Tavro::Support::AutoPtr<Tavro::DSI::IColumn>(
                Tavro::Drune::DruneHiveResultSetUtilities::CreateResultSetBasicColumn("", "", "", name, type,
                                                                                      Settings())
                    .Detach()));
        }
        return *m_output;
    }

    // The text cells of one column of every row the context fetches.
    Names FetchColumn(Tavro::Drune::DruneQueryExecutionContext& io_context, size_t in_column)
    {
        Names values;
        std::unique_ptr<Tavro::Drune::DruneRowSetBuffer> buffer(
            Tavro::Drune::DruneRowSetBuffer::CreateRowSetBuffer(&m_log, &Settings(), true));
        // Pages are read until the client reports no more or a page arrives without rows. Each
        // page is checked for a fetch failure before its cells are touched.
        while (m_client->FetchNext(*buffer, io_context) && buffer->m_hasRows)
        {
            m_client->ThrowOnFetchFailure(*buffer);
            // A query's pages may hold their text packed.
            const auto& strings = buffer->m_fetchResultsResp.results.columns.at(in_column).stringVal.values;
            // The cells are copied into strings of their own because the next FetchNext fills the
            // same buffer. They are read from stringVal, so the chosen column must be a text
            // column.
            for (size_t i = 0; i < strings.CellCount(); ++i)
            {
                values.emplace_back(strings.Cell(i));
            }
        }
        // A failed fetch can also end the loop. Without this check it would look like the end of
        // the rows, and the test would compare a shortened list.
        m_client->ThrowOnFetchFailure(*buffer);
        return values;
    }

    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> m_output;
};

// The order matters: the tests read the key column by its position, and index 3 is COLUMN_NAME.
const Names PK_COLUMNS = {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"};

TEST_F(KeysClientTest, PrimaryKeyRowsAreFetchedThroughTheKeyContextLikeAQuery)
{
    StartServer(false);
    PrepareKeys();
    const std::vector<Tavro::Support::Variant> restrictions = {tavro_wstring(), tavro_wstring("default"),
                                                               tavro_wstring("parent")};
    // The caller owns the returned context, and the unique_ptr takes it over. Destroying it closes
    // the operation on the server, as the end of the test checks.
    std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(
        m_client->GetPrimaryKeys(restrictions, OutputColumns(PK_COLUMNS)));
    ASSERT_NE(nullptr, context);
    EXPECT_TRUE(context->m_hasExecuted);
    EXPECT_EQ(PK_COLUMNS, ColumnNames(*context->m_resultSetSchema->m_columns));
    // One retriever for each output column.
    EXPECT_EQ(PK_COLUMNS.size(), context->m_dataRetrievers.size());
    EXPECT_EQ(Names({"id"}), FetchColumn(*context, 3));
    context.reset();
    // The context closed its server operation.
    EXPECT_TRUE(m_server->OpenOperations().empty());
}

struct AsyncWaitCase
{
    const char* name;
    bool directResults;
    // How many status polls the server answers with "still running" before it reports the final
    // state.
    int runningPolls;
    int32_t pollInterval;
    // One more than runningPolls when the client has to poll, since the poll that finds the
    // operation finished counts too: 2 running and 1 finished make 3. With direct results the
    // final state is already in the reply and no poll is sent.
    size_t statusPolls;
    // One pause goes with each poll when the interval is above zero, so 3 polls give 3 pauses. An
    // interval of 0 polls without pausing.
    int pauses;
};

class KeysAsyncWait : public KeysClientTest, public ::testing::WithParamInterface<AsyncWaitCase>
{
};

TEST_P(KeysAsyncWait, PollsUntilTheOperationFinished)
{
    const AsyncWaitCase& c = GetParam();
    StartServer(
        false, [&](ServerOptions& io) { io.runningPolls = c.runningPolls; },
        [&](DruneSettings& io) {
            io.m_enableDirectResults = c.directResults;
            io.m_asyncExecPollInterval = c.pollInterval;
        });
    PrepareKeys();
    // Turned on after the tables are made. m_pauses is compared as a total and not from the mark,
    // so pauses made by the setup statements would be counted as well.
    Settings().m_useAsyncExec = true;
    const std::vector<Tavro::Support::Variant> restrictions = {tavro_wstring(), tavro_wstring("default"),
                                                               tavro_wstring("child")};
    std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(
        m_client->GetPrimaryKeys(restrictions, OutputColumns(PK_COLUMNS)));
    EXPECT_EQ(c.statusPolls, CountSinceMark("GetOperationStatus"));
    EXPECT_EQ(c.pauses, m_clock.m_pauses);
    EXPECT_EQ(Names({"cid"}), FetchColumn(*context, 3));
}

// The names given by the last argument become part of the test names, so they must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Waits, KeysAsyncWait,
                         ::testing::Values(AsyncWaitCase{"Polled", false, 2, 100, 3, 3},
                                           AsyncWaitCase{"FinishedInDirectResults", true, 0, 100, 0, 0},
                                           AsyncWaitCase{"NoPause", false, 2, 0, 3, 0}),
                         [](const ::testing::TestParamInfo<AsyncWaitCase>& in_info) { return in_info.param.name; });

TEST_F(KeysClientTest, AFailedWaitIsRaisedWithTheCallsNameAndClosesTheOperation)
{
    StartServer(
        false,
        [](ServerOptions& io) {
            // One running answer followed by the error state makes the two GetOperationStatus
            // calls expected below. Direct results are off, so the state can be learned only by
            // polling.
            io.runningPolls = 1;
            io.finalState = cli::TOperationState::ERROR_STATE;
        },
        [](DruneSettings& io) { io.m_enableDirectResults = false; });
    Settings().m_useAsyncExec = true;
    const std::vector<Tavro::Support::Variant> restrictions = {tavro_wstring(), tavro_wstring("default"),
                                                               tavro_wstring("all_types")};
    const RaisedError raised = Raised([&] { m_client->GetPrimaryKeys(restrictions, OutputColumns(PK_COLUMNS)); });
    EXPECT_EQ("DruneTCLIServiceClientStatusError", raised.key);
    ASSERT_FALSE(raised.parameters.empty());
    EXPECT_EQ("GetPrimaryKeys finished with operation state: ERROR_STATE", raised.parameters.back());
    EXPECT_EQ(2u, CountSinceMark("GetOperationStatus"));
    // The call raises before the test gets a context, so the client itself must close the
    // operation on the server.
    EXPECT_EQ(1u, CountSinceMark("CloseOperation"));
    EXPECT_TRUE(m_server->OpenOperations().empty());
}

TEST_F(KeysClientTest, CrossReferenceWithOnlyTheForeignTableName)
{
    StartServer(false);
    PrepareKeys();
    // The six restrictions are catalog, schema and table of the primary key side, then the same
    // three of the foreign key side. Naming just the child table must find the table it refers to.
    const std::vector<Tavro::Support::Variant> restrictions = {tavro_wstring(), tavro_wstring(), tavro_wstring(),
                                                               tavro_wstring(), tavro_wstring(),
                                                               tavro_wstring("child")};
    std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(m_client->GetForeignKeys(
        restrictions, OutputColumns({"PKTABLE_CAT", "PKTABLE_SCHEM", "PKTABLE_NAME", "PKCOLUMN_NAME", "FKTABLE_CAT",
                                     "FKTABLE_SCHEM", "FKTABLE_NAME", "FKCOLUMN_NAME", "KEY_SEQ", "UPDATE_RULE",
                                     "DELETE_RULE", "FK_NAME", "PK_NAME", "DEFERRABILITY"})));
    // Index 2 is PKTABLE_NAME in the list passed above.
    EXPECT_EQ(Names({"parent"}), FetchColumn(*context, 2));
    EXPECT_EQ(Names({"GetCrossReference"}), CatalogCalls());
}

TEST_F(KeysClientTest, ApplicationExceptionsOfTheKeyCalls)
{
    StartServer(false);
    const std::vector<Tavro::Support::Variant> restrictions = {tavro_wstring(), tavro_wstring("default"),
                                                               tavro_wstring("all_types")};
    // The exception type picks the error: type 1 is reported as a call the server does not know,
    // type 6 below as a general exception reply. Both carry the name of the call and the server's
    // message.
    AddFault("call=GetPrimaryKeys,kind=exception,type=1,message=Invalid method name");
    RaisedError raised = Raised([&] { m_client->GetPrimaryKeys(restrictions, OutputColumns(PK_COLUMNS)); });
    EXPECT_EQ("DruneUnknownThriftClientAPI", raised.key);
    EXPECT_EQ(Names({"GetPrimaryKeys", "Invalid method name"}), raised.parameters);

    AddFault("call=GetCrossReference,kind=exception,type=6,message=boom");
    // Three restrictions are enough to reach GetCrossReference; the positions of the foreign key
    // side are simply not given.
    raised = Raised([&] { m_client->GetForeignKeys(restrictions, OutputColumns(PK_COLUMNS)); });
    EXPECT_EQ("DruneServerExceptionReply", raised.key);
    EXPECT_EQ(Names({"GetCrossReference", "boom"}), raised.parameters);

    // The connection still serves.
    std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(
        m_client->GetPrimaryKeys(restrictions, OutputColumns(PK_COLUMNS)));
    // all_types has no primary key, so an empty result is right. What counts is that the request
    // and its fetches go through after two exception replies.
    EXPECT_TRUE(FetchColumn(*context, 3).empty());
}

// Query forms.

struct ShowLayoutCase
{
    const char* name;
    Names serverColumns;
    // Both positions count from 0 and go into the settings; they must fit serverColumns. In the
    // NameOnly case the is-temporary position is 1 with a single column, so it points past the
    // result and the column counts as absent.
    uint16_t tableNameColumn;
    uint16_t isTemporaryColumn;
    Names tables;
    Names local;
    Names global;
};

class ShowLayouts : public CatalogClientTest, public ::testing::WithParamInterface<ShowLayoutCase>
{
};

TEST_P(ShowLayouts, SplitTablesViewsAndTemporaryOnes)
{
    const ShowLayoutCase& c = GetParam();
    StartServer(
        false,
        [&](ServerOptions& io) {
            io.catalog.showTablesColumns = c.serverColumns;
            io.catalog.temporaryViews = {{"", "local_view", {}}, {"global_temp", "shared_view", {}}};
        },
        [&](DruneSettings& io) {
            io.m_getTablesWithQuery = true;
            io.m_showTablesTableNameColIdx = c.tableNameColumn;
            io.m_showTablesIsTempTableColIdx = c.isTemporaryColumn;
        });
    // A view is listed by SHOW TABLES and by SHOW VIEWS, so this one shows that the two answers
    // are merged without a duplicate.
    Prepare("CREATE VIEW recent AS SELECT 1 AS x");
    m_client->GetTables(m_tables, m_local, m_global, "SPARK", "", "default");
    EXPECT_EQ(Names({"ExecuteStatement SHOW TABLES IN `default`", "ExecuteStatement SHOW VIEWS IN `default`"}),
              CatalogCalls());
    EXPECT_EQ(c.tables, NamesOf(m_tables));
    EXPECT_EQ(c.local, NamesOf(m_local));
    EXPECT_TRUE(m_global.empty());
    // The global temporary views are listed in their own schema.
    Descriptions tables;
    // New lists for the second schema, so that they hold nothing from the first call. m_global can
    // be used again because it was just found empty.
    Descriptions local;
    m_client->GetTables(tables, local, m_global, "SPARK", "", "global_temp");
    EXPECT_EQ(c.global, NamesOf(m_global));
    // Once over the three lists, and as a view.
    Names all;
    // Which list shared_view lands in depends on the layout: global with a namespace column, local
    // without one, regular without the is-temporary column. Gathering it from all three shows that
    // it is listed once, and as a VIEW, in every layout.
    for (const Descriptions* list : {&tables, &local, &m_global})
    {
        for (const std::string& name : NamesOf(*list))
        {
            if (0 == name.find("shared_view:"))
            {
                all.push_back(name);
            }
        }
    }
    EXPECT_EQ(Names({"shared_view:VIEW"}), all);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ShowLayouts,
    ::testing::Values(
        // The database column tells global temporary views apart; a view
        // that both SHOW TABLES and SHOW VIEWS list is kept once, as VIEW.
        ShowLayoutCase{"NamespaceFirst", {"namespace", "tableName", "isTemporary"}, 1, 2,
                       {"all_types:TABLE", "recent:VIEW"}, {"local_view:VIEW"}, {"shared_view:VIEW"}},
        // Without it every temporary view is local.
        ShowLayoutCase{"NameFirst", {"tableName", "isTemporary"}, 0, 1, {"all_types:TABLE", "recent:VIEW"},
                       {"local_view:VIEW"}, {}},
        // Without the is-temporary column every name is regular.
        ShowLayoutCase{"NameOnly", {"tableName"}, 0, 1, {"all_types:TABLE", "local_view:VIEW", "recent:VIEW"}, {},
                       {}}),
    [](const ::testing::TestParamInfo<ShowLayoutCase>& in_info) { return in_info.param.name; });

// The position is checked against the result in two steps. 5 lies past the 3 columns, and the
// error names both numbers. 2 exists but is the is-temporary column, which is not text, so the
// type is refused. The change between the calls takes effect on the same client.
TEST_F(CatalogClientTest, TableNameColumnPastTheResultIsRefused)
{
    StartServer(false, nullptr, [](DruneSettings& io) {
        io.m_getTablesWithQuery = true;
        io.m_showTablesTableNameColIdx = 5;
    });
    RaisedError raised = Raised([&] { m_client->GetTables(m_tables, m_local, m_global, "SPARK", "", "default"); });
    EXPECT_EQ("DruneInvalidTableNameColIdx", raised.key);
    EXPECT_EQ(Names({"5", "3"}), raised.parameters);
    Settings().m_showTablesTableNameColIdx = 2;
    raised = Raised([&] { m_client->GetTables(m_tables, m_local, m_global, "SPARK", "", "default"); });
    EXPECT_EQ("DruneTableNameColInvalidDataType", raised.key);
    EXPECT_EQ(Names({"2"}), raised.parameters);
}

struct ShowSchemasCase
{
    const char* profile;
    Names expected;
};

class ShowSchemas : public CatalogClientTest, public ::testing::WithParamInterface<ShowSchemasCase>
{
};

// For spark2 the server's order is kept and nothing is added. From protocol V2 on the list is
// sorted and global_temp is added by the client.
TEST_P(ShowSchemas, SortedWithTheGlobalSchemaFromSparkProtocolV2)
{
    StartServer(
        false, [](ServerOptions& io) { io.profile = FerrowTestServer::ProfileNamed(GetParam().profile); },
        [](DruneSettings& io) { io.m_getSchemasWithQuery = true; });
    // Created against the alphabet, so that a sorted list can be told from one left in the
    // server's order.
    Prepare("CREATE DATABASE zeta");
    Prepare("CREATE DATABASE alpha");
    Names schemas;
    m_client->GetSchemaNames("SPARK", "", schemas);
    EXPECT_EQ(GetParam().expected, schemas);
    EXPECT_EQ(Names({"ExecuteStatement SHOW SCHEMAS"}), CatalogCalls());
}

INSTANTIATE_TEST_SUITE_P(Protocols, ShowSchemas,
                         ::testing::Values(ShowSchemasCase{"spark2", {"default", "zeta", "alpha"}},
                                           ShowSchemasCase{"spark-extensions", {"alpha", "default", "global_temp", "zeta"}}));

TEST_F(CatalogClientTest, ShowSchemasOnACatalogServerListsTheCurrentCatalogOnly)
{
    StartServer(true, nullptr, [](DruneSettings& io) { io.m_getSchemasWithQuery = true; });
    Names schemas;
    // SHOW SCHEMAS as sent names no catalog and so answers for the current one. Asking for another
    // catalog has to be refused, or its caller would get the wrong schemas.
    RaisedError raised = Raised([&] { m_client->GetSchemaNames("other", "spark_catalog", schemas); });
    EXPECT_EQ("TEGetMetadataWithQueryNotFromCurrentCatalogError", raised.key);
    EXPECT_EQ(Names({"other", "spark_catalog"}), raised.parameters);
    // The synthetic name is refused even when it is also given as the current catalog, so this
    // check does not depend on the two names differing. The last parameter is "query" because no
    // API call is involved.
    raised = Raised([&] { m_client->GetSchemaNames("Spark", "Spark", schemas); });
    EXPECT_EQ(Names({"Spark", "SHOW SCHEMAS", "query"}), raised.parameters);
    EXPECT_TRUE(CallsSinceMark().empty());
    // The names differ in case alone, which must still count as the current catalog.
    m_client->GetSchemaNames("SPARK_CATALOG", "spark_catalog", schemas);
    EXPECT_EQ(Names({"ExecuteStatement SHOW SCHEMAS"}), CatalogCalls());
}

TEST_F(CatalogClientTest, NamesHoldingBackquotesCannotLeaveTheirQuoting)
{
    StartServer(false, nullptr, [](DruneSettings& io) {
        io.m_getTablesWithQuery = true;
        io.m_isGetColumnsWithQuery = true;
    });
    // The server knows no such database; what matters is the text it got.
    const RaisedError raised = Raised([&] {
        m_client->GetTables(m_tables, m_local, m_global, "SPARK", "", "x` UNION SELECT 1 --");
    });
    EXPECT_FALSE(raised.key.empty());
    const Names calls = CatalogCalls();
    ASSERT_FALSE(calls.empty());
    // The backquote inside the name is doubled, so x` becomes x`` and the quoted name ends at the
    // last character. The rest of the text stays part of the name and cannot run as SQL.
    EXPECT_EQ("ExecuteStatement SHOW TABLES IN `x`` UNION SELECT 1 --`", calls.front());

    // DESC takes no quoting: such a name is refused before anything is sent.
    m_mark = m_server->Calls().size();
    Tavro::DSI::DSIResultSetColumns columns;
    EXPECT_EQ("DruneInvalidIdentifierForDesc", Raised([&] {
                  m_client->GetTableSchema(columns, tavro_wstring("SPARK"), "", tavro_wstring("default"),
                                           tavro_wstring("t` x"), nullptr);
              }).key);
    EXPECT_TRUE(CallsSinceMark().empty());
}

// Bulk load.

// Both row-set forms: columnar from HIVE_CLI_SERVICE_PROTOCOL_V6 on,
// row-based before.
class RowSetForms : public CatalogClientTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Starts the server in the form the parameter asks for: true leaves the protocol as it is,
    // false caps it at V5. in_server and in_settings run after these choices and must not undo
    // them.
    void StartInForm(const std::function<void(ServerOptions&)>& in_server,
                     const std::function<void(DruneSettings&)>& in_settings = nullptr)
    {
        StartServer(
            false,
            [&](ServerOptions& io) {
                if (!GetParam())
                {
                    io.profile.highestProtocol = cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V5;
                }
                in_server(io);
            },
            [&](DruneSettings& io) {
                // Servers of row-based protocols have no Arrow results.
                io.m_enableArrow = GetParam();
                if (in_settings)
                {
                    in_settings(io);
                }
            });
        // Confirms that the client settled on the intended form; otherwise both parameters could
        // run the same code unnoticed.
        ASSERT_EQ(GetParam(), m_client->IsColumnarResult());
    }
};

TEST_P(RowSetForms, BulkLoadSendsPatternsForAllAndMarksTheCacheComplete)
{
    StartInForm([](ServerOptions& io) { io.catalog.temporaryViews = {{"", "local_view", {}}}; });
    Prepare("CREATE DATABASE sales");
    Prepare("CREATE TABLE sales.orders (id INT)");
    Tavro::Drune::DruneCatalogMetadataCache cache;
    // True means that the bulk load was done and the cache filled. One GetTables request must
    // bring every schema at once.
    ASSERT_TRUE(m_client->GetTables(tavro_wstring(), tavro_wstring(), tavro_wstring(), cache));
    EXPECT_EQ(Names({"GetTables"}), CatalogCalls());
    EXPECT_TRUE(cache.m_areCatalogsFetched);
    EXPECT_EQ(std::set<std::string>({""}), cache.m_catalogs);
    Tavro::Drune::DruneSchemasMetadataCache& schemas = *cache.m_schemasByCatalog.at("");
    EXPECT_TRUE(schemas.m_isFetched);
    // local_view is filed under "#temp", the name the client uses for the schema of local
    // temporary views, next to the server's two databases.
    EXPECT_EQ(std::set<std::string>({"#temp", "default", "sales"}), schemas.m_schemas);
    for (const auto& entry : std::map<std::string, std::string>{
             {"#temp", "local_view:VIEW"}, {"default", "all_types:TABLE"}, {"sales", "orders:TABLE"}})
    {
        Tavro::Drune::DruneTablesMetadataCache& tables = *schemas.m_tablesBySchema.at(entry.first);
        EXPECT_TRUE(tables.m_isFetched);
        // The cached tables are copied into a Descriptions vector so that NamesOf can be used on
        // them.
        EXPECT_EQ(Names({entry.second}), NamesOf(Descriptions(tables.m_tables.begin(), tables.m_tables.end())));
    }

    // "#temp" is the default database on the server.
    Tavro::Drune::DruneCatalogMetadataCache temp;
    ASSERT_TRUE(m_client->GetTables(tavro_wstring(), tavro_wstring("#temp"), tavro_wstring(), temp));
    // The tables are filed under the name the server answered with, and sales must be missing
    // because the request was limited to one database.
    EXPECT_EQ(1u, temp.m_schemasByCatalog.at("")->m_tablesBySchema.count("default"));
    EXPECT_EQ(0u, temp.m_schemasByCatalog.at("")->m_tablesBySchema.count("sales"));

    // By query: no bulk load.
    Settings().m_getTablesWithQuery = true;
    m_mark = m_server->Calls().size();
    Tavro::Drune::DruneCatalogMetadataCache none;
    // False tells the caller that no bulk load took place. The reply must come without any
    // request, since SHOW TABLES lists one schema at a time.
    EXPECT_FALSE(m_client->GetTables(tavro_wstring(), tavro_wstring(), tavro_wstring(), none));
    EXPECT_TRUE(CallsSinceMark().empty());
}

TEST_P(RowSetForms, ColumnsWithoutASchemaAreInTheTempSchema)
{
    // The view gets two columns here, a and b, which the GetColumns reply has to return in that
    // order.
    StartInForm([](ServerOptions& io) { io.catalog.temporaryViews = {{"", "local_view", {"a", "b"}}}; },
                [](DruneSettings& io) { io.m_isGetColumnsWithQuery = false; });
    Tavro::DSI::DSIResultSetColumns columns;
    ASSERT_TRUE(m_client->GetColumns(columns, tavro_wstring(), tavro_wstring(), tavro_wstring("local_view"),
                                     tavro_wstring(), nullptr));
    EXPECT_EQ(Names({"a", "b"}), ColumnNames(columns));
    for (uint16_t i = 0; i < columns.GetColumnCount(); ++i)
    {
        EXPECT_EQ("#temp", SchemaOf(*columns.GetColumn(i)));
    }
}

TEST_P(RowSetForms, ShowTablesSplitsTemporaryTables)
{
    StartInForm([](ServerOptions& io) { io.catalog.temporaryViews = {{"", "local_view", {}}}; },
                [](DruneSettings& io) {
                    // The positions match the server's columns namespace, tableName and
                    // isTemporary. They are set here because both row-set forms must find the flag
                    // in the same place.
                    io.m_getTablesWithQuery = true;
                    io.m_showTablesTableNameColIdx = 1;
                    io.m_showTablesIsTempTableColIdx = 2;
                });
    m_client->GetTables(m_tables, m_local, m_global, "SPARK", "", "default");
    EXPECT_EQ(Names({"all_types:TABLE"}), NamesOf(m_tables));
    // Before SPARK_CLI_SERVICE_PROTOCOL_V2 no SHOW VIEWS tells views apart.
    EXPECT_EQ(Names({GetParam() ? "local_view:VIEW" : "local_view:TABLE"}), NamesOf(m_local));
}

// Bool gives false and true, so each test of this suite runs once with row-based and once with
// columnar row sets.
INSTANTIATE_TEST_SUITE_P(Forms, RowSetForms, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& in_info) {
                             return in_info.param ? "Columnar" : "RowBased";
                         });

} // namespace
