// The HiveServer1 client's catalog lists against the test server's
// HiveServer1 mode: the SHOW road of Hive 0.9 up to below 1.0 and the
// metastore road of every other version giving the same lists, quoting of
// schema names, the one reconnect of a metastore call, the
// system-environment table without a server call, the kept function list,
// and the operations HiveServer1 does not offer.
#include "thrift_hive_server_testing.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/Variant.h"
#include "driver/DataEngine/DruneCatalogMetadataCache.h"
#include "driver/DataEngine/DruneTableDescription.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"

#include <sqlext.h>

#include <algorithm>

using namespace FerrowTest;
using Tavro::DSI::DSIResultSetColumns;
using Tavro::Drune::DruneTableDescription;
using Tavro::Support::tavro_wstring;

namespace {

// One column as a catalog request sees it.
struct ColumnFacts
{
    std::string label; // catalog.schema.table
    std::string name;
    int16_t sqlType;
};

// Copies the facts out as plain values, so they stay usable after the column set is destroyed, as
// happens when TableColumns returns.
std::vector<ColumnFacts> FactsOf(DSIResultSetColumns& in_columns)
{
    std::vector<ColumnFacts> facts;
    for (uint16_t i = 0; i < in_columns.GetColumnCount(); ++i)
    {
        Tavro::DSI::IColumn& column = *in_columns.GetColumn(i);
        tavro_wstring catalog;
        tavro_wstring schema;
        tavro_wstring table;
        tavro_wstring name;
        column.GetCatalogName(catalog);
        column.GetSchemaName(schema);
        column.GetTableName(table);
        column.GetName(name);
        facts.push_back({catalog.GetAsUTF8() + "." + schema.GetAsUTF8() + "." + table.GetAsUTF8(), name.GetAsUTF8(),
                         column.GetMetadata()->GetSqlType()});
    }
    return facts;
}

// Also checks that each entry is a plain table. The check is not fatal, so the full name list
// still comes back for the caller's own comparison.
std::vector<std::string> NamesOf(const std::vector<DruneTableDescription>& in_tables)
{
    std::vector<std::string> names;
    for (const DruneTableDescription& table : in_tables)
    {
        EXPECT_EQ("TABLE", table.m_tableType) << table.m_tableName;
        names.push_back(table.m_tableName);
    }
    return names;
}

// Adds shorthand for catalog requests to a client that is already connected. A test picks the road
// with UseHive, makes its requests, and reads with CallsSinceMark what reached the server.
class ThriftHiveCatalogTest : public ThriftHiveClientServerTest
{
protected:
    // Changes only the settings the client works with. The connection and the test server stay as
    // they are, and the next catalog request follows the new version.
    void UseHive(uint16_t in_major, uint16_t in_minor)
    {
        m_settings.m_hiveMajorVersion = in_major;
        m_settings.m_hiveMinorVersion = in_minor;
    }

    // Runs a statement for its effect.
    void Run(const std::string& in_statement)
    {
        // A failed ASSERT leaves this helper only; the test that called it goes on.
        std::unique_ptr<DruneQueryExecutionContext> context = Context(in_statement);
        ASSERT_EQ("", RaisedErrorText([&] { m_client->Execute(*context); })) << in_statement;
    }

    std::vector<std::string> Tables(const std::string& in_schema)
    {
        // The stale entry must be gone afterwards: a client that appended to the list would return
        // it, and its VIEW type would also fail the check in NamesOf.
        std::vector<DruneTableDescription> tables = {DruneTableDescription("stale", "VIEW")};
        std::vector<DruneTableDescription> local;
        // Starts with one entry, so that both clearing the list and adding to it would change the
        // count checked below.
        std::vector<DruneTableDescription> global = {DruneTableDescription("kept", "VIEW")};
        m_client->GetTables(tables, local, global, "SPARK", "SPARK", in_schema);
        // The temporary lists are not this client's to fill.
        EXPECT_TRUE(local.empty());
        EXPECT_EQ(1u, global.size());
        return NamesOf(tables);
    }

    // Errors of the client pass through to the caller, which the test of a missing table relies
    // on.
    std::vector<ColumnFacts> TableColumns(const std::string& in_schema, const std::string& in_table)
    {
        DSIResultSetColumns columns(true);
        m_client->GetTableSchema(columns, tavro_wstring("SPARK"), "SPARK", tavro_wstring(in_schema),
                                 tavro_wstring(in_table), nullptr);
        return FactsOf(columns);
    }

    // The calls since the mark, the connection's own left out.
    std::vector<std::string> CallsSinceMark()
    {
        // The calls are read before the mark moves to the end of the server's list. Each call of
        // this helper therefore starts a new stretch, and calling it without using the result
        // discards what came before.
        std::vector<std::string> calls = CallsSinceConnect();
        m_firstCall = m_server->Calls().size();
        return calls;
    }
};

TEST_F(ThriftHiveCatalogTest, TheHiveVersionChoosesTheRoadAndEitherGivesTheSameLists)
{
    Run("CREATE DATABASE sales");
    Run("CREATE TABLE sales.orders (id INT, amount DOUBLE)");
    // The versions lie around both ends of the SHOW road's range: 0.8 just below it, 0.9 its
    // first, 0.13 inside and 1.2 above.
    const struct
    {
        const char* name;
        uint16_t major;
        uint16_t minor;
        bool isQueryRoad;
    } cases[] = {
        {"Hive 0.8.1", 0, 8, false},
        {"Hive 0.9.0", 0, 9, true},
        {"Hive 0.13.1", 0, 13, true},
        {"Hive 1.2.1", 1, 2, false},
    };
    std::vector<std::string> firstSchemas;
    std::vector<std::string> firstTables;
    std::vector<ColumnFacts> firstColumns;
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.name);
        UseHive(one.major, one.minor);
        // Drops the setup statements or the previous round's calls, so that the comparison below
        // sees exactly the three requests of this round.
        CallsSinceMark();
        // A leftover entry, to show that the list is replaced and not added to.
        std::vector<std::string> schemas = {"stale"};
        m_client->GetSchemaNames("SPARK", "SPARK", schemas);
        const std::vector<std::string> tables = Tables("sales");
        const std::vector<ColumnFacts> columns = TableColumns("sales", "orders");
        // On the SHOW road each list takes a statement, a read and a clean. The columns come from
        // getSchema after a SELECT, with no rows fetched. The metastore road takes one call for
        // each list.
        const std::vector<std::string> expected =
            one.isQueryRoad ? std::vector<std::string>{"execute SHOW DATABASES", "fetchAll", "clean",
                                                       "execute SHOW TABLES FROM `sales`", "fetchAll", "clean",
                                                       "execute SELECT * FROM `sales`.`orders`", "getSchema", "clean"}
                            : std::vector<std::string>{"get_all_databases", "get_all_tables sales",
                                                       "get_schema sales.orders"};
        EXPECT_EQ(expected, CallsSinceMark());
        EXPECT_NE(schemas.end(), std::find(schemas.begin(), schemas.end(), "sales"));
        EXPECT_NE(schemas.end(), std::find(schemas.begin(), schemas.end(), "default"));
        EXPECT_EQ(schemas.end(), std::find(schemas.begin(), schemas.end(), "stale"));
        EXPECT_EQ((std::vector<std::string>{"orders"}), tables);
        // Fatal, since the lines below index both columns, as does the comparison with the first
        // round.
        ASSERT_EQ(2u, columns.size());
        EXPECT_EQ("id", columns[0].name);
        EXPECT_EQ(SQL_INTEGER, columns[0].sqlType);
        EXPECT_EQ("amount", columns[1].name);
        EXPECT_EQ(SQL_DOUBLE, columns[1].sqlType);
        // The SHOW road's columns are named as every result's are; the
        // metastore road's after the table asked for.
        EXPECT_EQ(one.isQueryRoad ? "SPARK.ResultSetSchema.ResultSetTable" : "SPARK.sales.orders",
                  columns[0].label);
        // The first round, on the metastore road, becomes the reference for the other three and
        // has nothing to be compared with itself.
        if (firstSchemas.empty())
        {
            firstSchemas = schemas;
            firstTables = tables;
            firstColumns = columns;
            continue;
        }
        EXPECT_EQ(firstSchemas, schemas);
        EXPECT_EQ(firstTables, tables);
        // Names and types must agree between the roads. The labels are left out because they
        // differ by road, as checked above.
        for (size_t i = 0; i < columns.size(); ++i)
        {
            EXPECT_EQ(firstColumns[i].name, columns[i].name);
            EXPECT_EQ(firstColumns[i].sqlType, columns[i].sqlType);
        }
    }
}

TEST_F(ThriftHiveCatalogTest, TheOneCatalogIsSparkWithoutAServerCall)
{
    std::vector<std::string> catalogs = {"stale", "older"};
    m_client->GetCatalogs(catalogs);
    EXPECT_EQ((std::vector<std::string>{"SPARK"}), catalogs);
    // No mark was set in this test, so this covers everything after the connect.
    EXPECT_TRUE(CallsSinceMark().empty());
}

TEST_F(ThriftHiveCatalogTest, ASchemaNameWithABacktickIsOneQuotedIdentifier)
{
    UseHive(0, 13);
    Run("CREATE DATABASE `odd``name`");
    // The neighbour that a wrongly quoted name would reach: if the quoted part ended at the
    // backtick, the request would name odd and could list outside instead of inside.
    Run("CREATE DATABASE odd");
    Run("CREATE TABLE `odd``name`.inside (a INT)");
    Run("CREATE TABLE odd.outside (a INT)");
    CallsSinceMark();
    // The client gets the plain name with one backtick and must double it inside the quotes:
    // odd`name becomes `odd``name`.
    EXPECT_EQ((std::vector<std::string>{"inside"}), Tables("odd`name"));
    const std::vector<std::string> calls = CallsSinceMark();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("execute SHOW TABLES FROM `odd``name`", calls.front());
    EXPECT_EQ((std::vector<std::string>{"outside"}), Tables("odd"));
    // Discards the calls of the listing of odd, so that the first call read below is the SELECT.
    CallsSinceMark();
    const std::vector<ColumnFacts> columns = TableColumns("odd`name", "inside");
    ASSERT_EQ(1u, columns.size());
    EXPECT_EQ("a", columns[0].name);
    EXPECT_EQ("execute SELECT * FROM `odd``name`.`inside`", CallsSinceMark().front());
}

// The two names are treated differently on both roads: #temp lists the tables of default, while
// global_temp gives an empty list without asking the server.
TEST_F(ThriftHiveCatalogTest, TheTemporarySchemasOfTheCatalogListsAreNoDatabasesToAskFor)
{
    for (const auto& version : {std::make_pair(0, 13), std::make_pair(1, 2)})
    {
        UseHive(static_cast<uint16_t>(version.first), static_cast<uint16_t>(version.second));
        // Shows the version as one number in a failure: 13 for 0.13 and 102 for 1.2.
        SCOPED_TRACE(version.first * 100 + version.second);
        CallsSinceMark();
        EXPECT_EQ((std::vector<std::string>{"all_types"}), Tables("#temp"));
        const std::vector<std::string> calls = CallsSinceMark();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(0 == version.first ? "execute SHOW TABLES FROM `default`" : "get_all_tables default", calls.front());
        EXPECT_TRUE(Tables("global_temp").empty());
        // The mark moved when the calls for #temp were read, so this speaks for the global_temp
        // request alone.
        EXPECT_TRUE(CallsSinceMark().empty());
    }
}

TEST_F(ThriftHiveCatalogTest, ALostMetastoreCallIsMadeOnceMoreOnANewConnection)
{
    UseHive(1, 2);
    Fail("get_all_tables", 1, FaultKind::DropConnection);
    EXPECT_EQ((std::vector<std::string>{"all_types"}), Tables("default"));
    // The lost call and its repeat.
    EXPECT_EQ(2u, m_server->CallCount("get_all_tables"));

    // The numbers count from here on: both the next call and its repeat are lost, so the single
    // retry is used up and the error reaches the caller.
    Fail("get_all_tables", 1, FaultKind::DropConnection);
    Fail("get_all_tables", 2, FaultKind::DropConnection);
    std::vector<DruneTableDescription> tables = {DruneTableDescription("stale", "TABLE")};
    // One list serves as both temporary lists, which is possible because this client fills
    // neither.
    std::vector<DruneTableDescription> none;
    const RaisedKeyAndState raised = CatchKeyAndState(
        [&] { m_client->GetTables(tables, none, none, "SPARK", "SPARK", "default"); });
    EXPECT_EQ("DruneThriftHiveClientError", raised.m_key);
    EXPECT_EQ("HY000", raised.m_state);
    // The old entry is gone although the request failed, so a caller cannot take a stale list for
    // an answer.
    EXPECT_TRUE(tables.empty());

    // The client goes on over the connection of the reconnect.
    EXPECT_EQ((std::vector<std::string>{"all_types"}), Tables("default"));
}

TEST_F(ThriftHiveCatalogTest, FailuresAreTheServersErrorWithItsMessage)
{
    // First the metastore road, where the server itself refuses the request, then the SHOW road
    // with an injected error status.
    UseHive(1, 2);
    try
    {
        TableColumns("default", "no_such_table");
        // Reached only when no error was raised.
        ADD_FAILURE() << "a missing table was described";
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        EXPECT_EQ("DruneThriftHiveClientError", e.GetMessageKeyOrText().GetAsUTF8());
        // Fatal, because the next line reads the first parameter, which carries the server's own
        // message.
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_NE(std::string::npos, e.GetMessageParams()[0].GetAsUTF8().find("no_such_table"));
    }

    UseHive(0, 13);
    Fail("execute", 1, FaultKind::ErrorStatus);
    std::vector<std::string> schemas = {"stale"};
    EXPECT_EQ("DruneThriftHiveClientError",
              CatchKeyAndState([&] { m_client->GetSchemaNames("SPARK", "SPARK", schemas); }).m_key);
    // As with the tables, a failed request leaves the list empty and not with its old content.
    EXPECT_TRUE(schemas.empty());
}

TEST_F(ThriftHiveCatalogTest, TheSystemEnvironmentTableIsDescribedWithoutTheServerInAnyLetterCase)
{
    for (const auto& version : {std::make_pair(0, 13), std::make_pair(1, 2)})
    {
        UseHive(static_cast<uint16_t>(version.first), static_cast<uint16_t>(version.second));
        // One pair in capitals and one in mixed case whose two parts differ, so that neither an
        // exact comparison nor one between the parts would pass.
        for (const auto& name : {std::make_pair("SPARK_SYSTEM", "SPARK_SYSTEM"),
                                 std::make_pair("Spark_System", "spark_SYSTEM")})
        {
            SCOPED_TRACE(std::string(name.first) + "." + name.second);
            const std::vector<ColumnFacts> columns = TableColumns(name.first, name.second);
            ASSERT_EQ(2u, columns.size());
            EXPECT_EQ("envkey", columns[0].name);
            EXPECT_EQ("envvalue", columns[1].name);
            for (const ColumnFacts& column : columns)
            {
                // The character type follows the connection's setting for Unicode types and is not
                // fixed.
                EXPECT_EQ(m_settings.m_useUnicodeSqlCharacterTypes ? SQL_WVARCHAR : SQL_VARCHAR, column.sqlType);
                // The label keeps the letters of the request: asking for Spark_System.spark_SYSTEM
                // gives SPARK.Spark_System.spark_SYSTEM.
                EXPECT_EQ(std::string("SPARK.") + name.first + "." + name.second, column.label);
            }
        }
    }
    // The mark is never moved in the loops, so one check covers all four descriptions.
    EXPECT_TRUE(CallsSinceMark().empty());
}

TEST_F(ThriftHiveCatalogTest, TheFunctionListIsReadOnceSortedAndKept)
{
    // Functions are read with a SHOW statement even at this version, whose other lists come from
    // the metastore.
    UseHive(1, 2);
    // A failed read is not kept: the next call asks again.
    Fail("execute", 1, FaultKind::ErrorStatus);
    EXPECT_EQ("DruneThriftHiveClientError", CatchKeyAndState([&] { m_client->GetFunctions(); }).m_key);
    // Takes the failed attempt out of the count, leaving only the read that succeeds.
    CallsSinceMark();
    const std::vector<std::string> first = m_client->GetFunctions();
    ASSERT_LT(10u, first.size());
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    EXPECT_NE(first.end(), std::find(first.begin(), first.end(), "abs"));
    EXPECT_EQ(first, m_client->GetFunctions());
    // Checked after both requests: the three calls are those of one read, so the second list came
    // from the client.
    EXPECT_EQ((std::vector<std::string>{"execute SHOW FUNCTIONS", "fetchAll", "clean"}), CallsSinceMark());
}

TEST_F(ThriftHiveCatalogTest, KeysAreRefusedAndTheOneCallFormsGatherNothing)
{
    DSIResultSetColumns columns(true);
    // A column already in the set shows whether a request touches it. Detach hands the column over
    // to the set, which owns it from then on.
    columns.AddColumn(Tavro::Drune::DruneHiveResultSetUtilities::CreateResultSetBasicColumn(
                          "", "", "", "kept", SQL_INTEGER, m_settings)
                          .Detach());
    // Without restrictions and with all three given: the refusal does not depend on them.
    for (const std::vector<Tavro::Support::Variant>& restrictions :
         {std::vector<Tavro::Support::Variant>(),
          std::vector<Tavro::Support::Variant>(3, Tavro::Support::Variant(tavro_wstring("orders")))})
    {
        // The two lambdas have different types; std::function gives them the common one that the
        // list needs.
        for (const auto& call : {std::function<void()>([&] { m_client->GetPrimaryKeys(restrictions, columns); }),
                                 std::function<void()>([&] { m_client->GetForeignKeys(restrictions, columns); })})
        {
            const RaisedKeyAndState raised = CatchKeyAndState(call);
            EXPECT_EQ("PkFkNotSupportedByHS1", raised.m_key);
            EXPECT_EQ("HY000", raised.m_state);
        }
    }
    // False says that nothing was gathered in one call; the set still holds just the column added
    // above.
    EXPECT_FALSE(m_client->GetColumns(columns, tavro_wstring("SPARK"), tavro_wstring("default"), tavro_wstring("%"),
                                      tavro_wstring("%"), nullptr));
    EXPECT_EQ(1, columns.GetColumnCount());
    Tavro::Drune::DruneCatalogMetadataCache cache;
    EXPECT_FALSE(m_client->GetTables(tavro_wstring("SPARK"), tavro_wstring("default"), tavro_wstring("%"), cache));
    EXPECT_TRUE(cache.m_schemasByCatalog.empty());
    EXPECT_TRUE(cache.m_catalogs.empty());
    // The flag must stay unset with the lists empty, or the cache would pass for one that had been
    // filled.
    EXPECT_FALSE(cache.m_areCatalogsFetched);
    // Covers the refused key requests as well: none of the requests in this test reached the
    // server.
    EXPECT_TRUE(CallsSinceMark().empty());
}

} // namespace
