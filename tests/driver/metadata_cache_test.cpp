// The statement's metadata cache over a client with canned answers: the
// catalog model with and without server catalogs, the temporary and
// system-environment schemas, how often the server is asked, bulk loads,
// table types, columns and remarks.
#include "metadata_cache_testing.h"
#include "product_driver_testing.h"

#include "FakeLogger.h"
#include "ExceptionTesting.h"
#include "scoped_app_encoding.h"
#include "typed_data_singletons.h"

#include "DSI/IColumn.h"
#include "Support/CriticalSection.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneConnectionColumnCache.h"
#include "driver/DataEngine/DruneMetadataCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Tavro;
using DriverTest::CannedColumn;
using DriverTest::CatalogClient;
using Drune::DruneMetadataCache;
using Drune::DruneTableDescription;
using Support::tavro_wstring;

namespace {

::testing::Environment* const s_configuration =
    ::testing::AddGlobalTestEnvironment(new FerrowTest::ProductConfiguration());

using Names = std::set<std::string>;

// The canned client, with a step a test runs while a table's columns are
// read.
class HookedClient : public CatalogClient
{
public:
    using CatalogClient::CatalogClient;

    // The step runs before the canned answer is made, so whatever it does falls between the start
    // of the read and its result.
    void GetTableSchema(DSI::DSIResultSetColumns& out_columns, const tavro_wstring& in_catalog,
                        const std::string& in_currentCatalog, const tavro_wstring& in_schema,
                        const tavro_wstring& in_table, Drune::DruneColumnRemarkMap* io_remarks) override
    {
        // Calling an empty std::function throws, and most tests set no step.
        if (duringColumnRead)
        {
            duringColumnRead();
        }
        CatalogClient::GetTableSchema(out_columns, in_catalog, in_currentCatalog, in_schema, in_table, io_remarks);
    }

    // A step may capture a test's locals by reference, so the test has to clear it before those
    // locals go away.
    std::function<void()> duringColumnRead;
};

// Exposes the tree so a test can tell whether a call left it unchanged.
class InspectedCache : public DruneMetadataCache
{
public:
    using DruneMetadataCache::DruneMetadataCache;
    size_t CatalogNodeCount() const { return m_catalogCache.m_schemasByCatalog.size(); }
};

// Base for the tests below: settings, a recording client and one cache at a time. A test changes
// the settings and canned answers first and then calls Cache().
class MetadataCacheTest : public FerrowTest::ProductDriverTest
{
protected:
    MetadataCacheTest()
        : m_settings(&m_locks[0], &m_locks[1], &m_locks[2]), m_logger(Support::LOG_TRACE), m_client(&m_logger)
    {
        // The starting point is a server with catalogs of its own and no system table. Tests that
        // need another model override these flags.
        m_settings.m_isServerSupportsCatalogs = true;
        m_settings.m_isSyntheticCatalogValidServerSideCurrentCatalog = false;
        m_settings.m_isEnableCurrentCatalogCheckOnMetadataQuery = false;
        m_settings.m_showSystemTable = false;
    }

    // Builds a new, empty cache on each call and destroys the previous one, so references and
    // pointers taken from the earlier cache end here. The client stays, and its record of calls
    // runs on across caches until a test clears it.
    InspectedCache& Cache(const std::string& in_currentCatalog = "cat")
    {
        m_cache.reset(new InspectedCache(m_client, m_settings, m_logger, in_currentCatalog));
        return *m_cache;
    }

    // Drops the types and keeps the names, so a test that cares about the type asks GetTableType
    // as well.
    static Names TableNames(const std::set<DruneTableDescription>& in_tables)
    {
        Names names;
        for (const DruneTableDescription& table : in_tables)
        {
            names.insert(table.m_tableName);
        }
        return names;
    }

    // Keeps order and duplicates, unlike Names, for lists whose order is part of the result.
    static std::vector<std::string> Texts(const std::vector<tavro_wstring>& in_names)
    {
        std::vector<std::string> texts;
        for (const tavro_wstring& name : in_names)
        {
            texts.push_back(name.GetAsUTF8());
        }
        return texts;
    }

    // Reads the names in column order, which shows both the order and any column added twice.
    static std::vector<std::string> ColumnNames(DSI::DSIResultSetColumns& in_columns)
    {
        std::vector<std::string> names;
        for (uint16_t index = 0; index < in_columns.GetColumnCount(); ++index)
        {
            tavro_wstring name;
            in_columns.GetColumn(index)->GetName(name);
            names.push_back(name.GetAsUTF8());
        }
        return names;
    }

    // Declared first, so it is built before the other members here and destroyed after them.
    FerrowTest::TypedDataSingletons m_singletons;
    Support::CriticalSection m_locks[3];
    Drune::DruneSettings m_settings;
    FerrowTest::FakeLogger m_logger;
    HookedClient m_client;
    // Declared last, so the cache is destroyed before the client, the settings and the logger it
    // was built with.
    std::unique_ptr<InspectedCache> m_cache;
};

TEST_F(MetadataCacheTest, CatalogListsWithServerCatalogs)
{
    m_client.catalogs = {"cat", "other"};
    for (const bool show : {false, true})
    {
        m_settings.m_showSystemTable = show;
        // Each round starts its count at zero, so the expected single GetCatalogs holds for that
        // round alone.
        m_client.calls.clear();
        DruneMetadataCache& cache = Cache();
        // The empty catalog is listed in both rounds, while SPARK appears only when the system
        // table is shown.
        const Names expected = show ? Names{"", "SPARK", "cat", "other"} : Names{"", "cat", "other"};
        EXPECT_EQ(expected, cache.GetCatalogs()) << show;
        EXPECT_EQ(expected, cache.GetCatalogs());
        // The list for SQLTables leaves out the empty catalog that GetCatalogs reports.
        const std::vector<std::string> list =
            show ? std::vector<std::string>{"SPARK", "cat", "other"} : std::vector<std::string>{"cat", "other"};
        EXPECT_EQ(list, Texts(cache.GetCatalogsForSQLTablesCatalogOnly()));
        // Three questions were asked, the same one twice and its variant for SQLTables, and one
        // request answered them all.
        EXPECT_EQ(1u, m_client.CountCalls("GetCatalogs"));

        // The empty catalog holds the temporary schemas only; the server is
        // not asked.
        EXPECT_EQ((Names{"#temp", "global_temp"}), cache.GetSchemas(""));
        EXPECT_EQ(0u, m_client.CountCalls("GetSchemaNames"));
    }
}

TEST_F(MetadataCacheTest, SyntheticSystemCatalogBesideServerCatalogs)
{
    m_settings.m_showSystemTable = true;
    // A name of its own shows that the global temporary schema follows the setting: {"#temp",
    // "gt"} below instead of "global_temp".
    m_settings.m_globalTempViewSchemaName = "gt";
    DruneMetadataCache& cache = Cache();
    // Ready before anything is asked: no server call at all.
    EXPECT_EQ(Names{"spark_system"}, cache.GetSchemas("SPARK"));
    EXPECT_EQ(Names{"spark_system"}, TableNames(cache.GetSortedTableList("SPARK", "spark_system")));
    EXPECT_EQ("TABLE",
              cache.GetTableType(tavro_wstring("SPARK"), tavro_wstring("spark_system"), tavro_wstring("spark_system")));
    EXPECT_EQ((Names{"#temp", "gt"}), cache.GetSchemas(""));
    // The message after the check is evaluated only on failure, when calls has an element, so
    // front() is not reached on an empty list.
    EXPECT_TRUE(m_client.calls.empty()) << m_client.calls.front();

    // Valid on the server too: the system schema is merged after the
    // server's own list.
    m_settings.m_isSyntheticCatalogValidServerSideCurrentCatalog = true;
    m_client.schemas["SPARK"] = {"db"};
    // A second cache, since the first has its answer for SPARK already. The count of 1 below
    // covers both caches: the first one asked for no schemas.
    EXPECT_EQ((Names{"db", "spark_system"}), Cache().GetSchemas("SPARK"));
    EXPECT_EQ(1u, m_client.CountCalls("GetSchemaNames"));
}

TEST_F(MetadataCacheTest, SyntheticCatalogWithoutServerCatalogs)
{
    // Without server catalogs there is one catalog, SPARK, and the temporary and system schemas
    // are listed in it beside the server's own.
    m_settings.m_isServerSupportsCatalogs = false;
    m_client.schemas["SPARK"] = {"db"};
    for (const bool show : {false, true})
    {
        m_settings.m_showSystemTable = show;
        m_client.calls.clear();
        InspectedCache& cache = Cache("SPARK");
        EXPECT_EQ(Names{"SPARK"}, cache.GetCatalogs());
        EXPECT_EQ(0u, m_client.CountCalls("GetCatalogs"));

        EXPECT_EQ("200|TEMetadataForNonSyntheticCatalogError|hive",
                  FerrowTest::RaisedErrorText([&] { cache.GetSchemas("hive"); }));
        // The foreign catalog name is refused before a node is made for it, so a bad name leaves
        // no trace in the tree.
        EXPECT_EQ(0u, cache.CatalogNodeCount());

        const Names expected =
            show ? Names{"#temp", "db", "global_temp", "spark_system"} : Names{"#temp", "db", "global_temp"};
        EXPECT_EQ(expected, cache.GetSchemas("SPARK")) << show;
        // Answered from the tree: the list of calls below has one entry for "SPARK" although it
        // was asked for twice.
        EXPECT_EQ(expected, cache.GetSchemas("SPARK"));
        // Any case of the synthetic name is accepted.
        EXPECT_EQ("", FerrowTest::RaisedKey([&] { cache.GetSchemas("spark"); }));
        // The first argument is the name as the caller spelled it, the second the current catalog.
        // "spark" is accepted but costs a request of its own, because the answer kept for "SPARK"
        // does not serve the other spelling.
        EXPECT_EQ((std::vector<std::string>{"GetSchemaNames(SPARK,SPARK)", "GetSchemaNames(spark,SPARK)"}),
                  m_client.calls);
    }
}

// Schema lists of other catalogs are not asked for when metadata comes from
// queries limited to the current catalog.
TEST_F(MetadataCacheTest, SchemaListSkippedOnlyWhenEveryConditionHolds)
{
    // The first row meets every condition and sends no request. Each later row changes one thing:
    // the check is off, tables are not read by query, the catalog is the current one in another
    // case ("CAT" for "cat"), or queries are not limited to the current catalog. One change is
    // enough for the request to be sent.
    struct Case
    {
        bool check;
        bool byQuery;
        const char* catalog;
        bool currentOnly;
        size_t calls;
    } cases[] = {
        {true, true, "other", true, 0}, {false, true, "other", true, 1}, {true, false, "other", true, 1},
        {true, true, "CAT", true, 1},   {true, true, "other", false, 1},
    };
    for (const Case& c : cases)
    {
        m_settings.m_isEnableCurrentCatalogCheckOnMetadataQuery = c.check;
        // The schema and column flags stay off in every row, so the table flag alone stands for
        // metadata that comes from queries.
        m_settings.m_getSchemasWithQuery = false;
        m_settings.m_getTablesWithQuery = c.byQuery;
        m_settings.m_isGetColumnsWithQuery = false;
        m_settings.m_isGetMetadataWithQueryFromCurrentCatalogOnly = c.currentOnly;
        m_client.calls.clear();
        m_client.schemas[c.catalog] = {"db"};
        const Names& schemas = Cache("cat").GetSchemas(c.catalog);
        EXPECT_EQ(c.calls, m_client.CountCalls("GetSchemaNames")) << c.check << c.byQuery << c.catalog;
        // The client has one schema to report, so the size equals the number of requests. A
        // skipped request gives an empty list, not an error.
        EXPECT_EQ(c.calls, schemas.size());
    }
}

TEST_F(MetadataCacheTest, SchemasOnlyListOfTheCurrentCatalog)
{
    // With server catalogs, the two show flags decide whether temporary schemas stay in a named
    // catalog's list. In row 1 both names the server reported are dropped, in row 2 "#TEMP" stays
    // in the server's spelling, and in row 3 "#temp" is added because the server did not report
    // it. With an empty current catalog, row 5, or no server catalogs, row 7, both appear with the
    // flags off.
    struct Case
    {
        bool hasCatalogs;
        bool local;
        bool global;
        bool notInCatalog;
        const char* current;
        std::vector<std::string> serverSchemas;
        // A vector, because the order counts: in row 3 the added "#temp" comes after "db",
        // although it would sort before it.
        std::vector<std::string> expected;
    } cases[] = {
        {true, false, false, false, "cat", {"#temp", "db", "global_temp"}, {"db"}},
        {true, true, false, false, "cat", {"#TEMP", "db"}, {"#TEMP", "db"}},
        {true, true, false, false, "cat", {"db"}, {"db", "#temp"}},
        {true, false, true, false, "cat", {"#temp", "db", "GLOBAL_TEMP"}, {"GLOBAL_TEMP", "db"}},
        {true, false, false, true, "", {}, {"#temp", "global_temp"}},
        {true, false, false, true, "cat", {"#temp", "db"}, {"db"}},
        {false, false, false, false, "SPARK", {"db"}, {"#temp", "db", "global_temp"}},
    };
    for (const Case& c : cases)
    {
        m_settings.m_isServerSupportsCatalogs = c.hasCatalogs;
        m_settings.m_isShowLocalTempSchemasInSQLTablesSchemasOnly = c.local;
        m_settings.m_isShowGlobalTempSchemasInSQLTablesSchemasOnly = c.global;
        m_settings.m_isTempTableAndViewsNotInCatalog = c.notInCatalog;
        // Replaces the answer an earlier row left for the same catalog. The four settings above
        // are assigned in each row for the same reason.
        m_client.schemas[c.current] = c.serverSchemas;
        EXPECT_EQ(c.expected, Texts(*Cache(c.current).GetSchemasForSQLTablesSchemaOnly()))
            << c.hasCatalogs << c.local << c.global << c.notInCatalog << c.current;
    }
}

TEST_F(MetadataCacheTest, OneTableRequestAnswersTheSchemaAndBothTemporaryLists)
{
    // The key is the catalog and schema as requested, hence the caller's spelling "#TEMP". The
    // value holds three lists: the schema's own tables, the local temporary ones and the global
    // temporary ones.
    m_client.tableLists[{"cat", "#TEMP"}] = {
        {{"t", "TABLE"}, {"t", "VIEW"}, {"u", "VIEW"}}, {{"tmp", "LOCAL TEMPORARY"}}, {{"g", "GLOBAL TEMPORARY"}}};
    m_client.tableLists[{"cat", "db"}] = {{{"x", "TABLE"}}, {}, {}};
    DruneMetadataCache& cache = Cache("cat");

    // "#temp" in any case answers from the temporary node, the current
    // catalog standing in for the empty one; the main list lands under
    // "default".
    EXPECT_EQ(Names{"tmp"}, TableNames(cache.GetSortedTableList("", "#TEMP")));
    EXPECT_EQ(std::vector<std::string>{"GetTables(cat,cat,#TEMP)"}, m_client.calls);
    // "t" came twice, as TABLE and as VIEW, and is listed once. No request is sent for "default",
    // since the answer for "#TEMP" filled it.
    EXPECT_EQ((Names{"t", "u"}), TableNames(cache.GetSortedTableList("cat", "default")));
    // Same name, other type: the first description stays.
    EXPECT_EQ("TABLE", cache.GetTableType(tavro_wstring("cat"), tavro_wstring("default"), tavro_wstring("t")));
    EXPECT_EQ("VIEW", cache.GetTableType(tavro_wstring("cat"), tavro_wstring("default"), tavro_wstring("u")));
    // A table missing from the list is reported as TABLE instead of raising an error.
    EXPECT_EQ("TABLE", cache.GetTableType(tavro_wstring("cat"), tavro_wstring("default"), tavro_wstring("none")));
    EXPECT_EQ(Names{"g"}, TableNames(cache.GetSortedTableList("", "global_temp")));
    // One request so far has filled three nodes: "default", "#temp" and "global_temp".
    EXPECT_EQ(1u, m_client.CountCalls("GetTables"));

    std::set<DruneTableDescription> copy;
    // Fills the caller's own set, so the tables added to the cache below do not show up in copy.
    cache.GetTables("cat", "db", copy);
    EXPECT_EQ(Names{"x"}, TableNames(copy));
    // "x" is in the list already, so this changes nothing and its type stays TABLE. "y" is new and
    // is added without a request.
    cache.AddTable("cat", "db", DruneTableDescription("x", "VIEW"));
    cache.AddTable("cat", "db", DruneTableDescription("y", "TABLE"));
    EXPECT_EQ((Names{"x", "y"}), TableNames(cache.GetSortedTableList("cat", "db")));
    EXPECT_EQ("TABLE", cache.GetTableType(tavro_wstring("cat"), tavro_wstring("db"), tavro_wstring("x")));
    // The first request was for "#TEMP", the second for "db" when GetTables was called.
    EXPECT_EQ(2u, m_client.CountCalls("GetTables"));
}

TEST_F(MetadataCacheTest, FailedFetchesAreAskedAgain)
{
    m_client.catalogs = {"cat"};
    m_client.schemas["cat"] = {"db"};
    m_client.tableLists[{"cat", "db"}] = {{{"t", "TABLE"}}, {}, {}};
    m_client.columns = {{"cat", "db", "t", "a", ""}};
    DruneMetadataCache& cache = Cache("cat");
    // Each listed request raises an error until the list is cleared. The same cache is used before
    // and after, so a node wrongly marked as fetched would show up as an empty list.
    m_client.failing = {"GetCatalogs", "GetSchemaNames", "GetTables", "GetTableSchema"};
    EXPECT_EQ("ServerRefused", FerrowTest::RaisedKey([&] { cache.GetCatalogs(); }));
    EXPECT_EQ("ServerRefused", FerrowTest::RaisedKey([&] { cache.GetSchemas("cat"); }));
    EXPECT_EQ("ServerRefused", FerrowTest::RaisedKey([&] { cache.GetSortedTableList("cat", "db"); }));
    EXPECT_EQ("ServerRefused", FerrowTest::RaisedKey([&] { cache.GetTableColumns("cat", "db", "t"); }));

    m_client.failing.clear();
    EXPECT_EQ((Names{"", "cat"}), cache.GetCatalogs());
    EXPECT_EQ(Names{"db"}, cache.GetSchemas("cat"));
    EXPECT_EQ(Names{"t"}, TableNames(cache.GetSortedTableList("cat", "db")));
    EXPECT_EQ(std::vector<std::string>{"a"}, ColumnNames(*cache.GetTableColumns("cat", "db", "t")));
    // Four refused requests and four answered ones. A refusal is not remembered as an answer, and
    // each retry takes exactly one request.
    EXPECT_EQ(8u, m_client.calls.size());
}

TEST_F(MetadataCacheTest, ColumnsAndRemarksAreReadOncePerTable)
{
    m_client.columns = {{"cat", "db", "t", "a", "first"}, {"cat", "db", "t", "b", ""}, {"cat", "db", "u", "c", ""}};
    // The current catalog is "cur" while the table is in "cat", so the recorded call shows which
    // name goes in which place.
    DruneMetadataCache& cache = Cache("cur");
    DSI::DSIResultSetColumns* columns = cache.GetTableColumns("cat", "db", "t");
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), ColumnNames(*columns));
    // The same pointer comes back: the cache keeps the columns and hands out its own list, so the
    // caller must not free it.
    EXPECT_EQ(columns, cache.GetTableColumns("cat", "db", "t"));
    EXPECT_EQ(std::vector<std::string>{"GetTableSchema(cat,cur,db,t)"}, m_client.calls);

    const tavro_wstring cat("cat"), db("db"), t("t");
    // Column "a" is at position 0, yet 7 finds its remark too: the name decides, not the number.
    EXPECT_EQ(tavro_wstring("first"), cache.GetColumnRemarks(cat, db, t, tavro_wstring("a"), 7));
    // An empty remark from the server is given out as null, not as an empty string.
    EXPECT_TRUE(cache.GetColumnRemarks(cat, db, t, tavro_wstring("b"), 1).IsNull());
    EXPECT_TRUE(cache.GetColumnRemarks(cat, db, tavro_wstring("u"), tavro_wstring("c"), 0).IsNull());
    EXPECT_TRUE(cache.GetTableRemarks(cat, db, t).IsNull());
}

// Names and remarks are UTF-8 in the cache whatever the application's
// encoding: a Latin-1 application finds the remark of a non-ASCII column of
// a non-ASCII table.
TEST_F(MetadataCacheTest, RemarksOfNonAsciiNamesUnderALatin1Application)
{
    // Changes the application encoding for this test and puts the old one back at the end of the
    // scope.
    FerrowTest::ScopedAppEncoding latin1(Support::ENC_LATIN1);
    // The literals are split because a hex escape takes in every hex digit that follows it: the
    // "b" of "ble" and the final "e" would otherwise become part of the escape.
    m_client.columns = {{"cat", "db",
                         "t\xC3\xA4"
                         "ble",
                         "gr\xC3\xB6\xC3\x9F"
                         "e",
                         "R\xC3\xA9sum\xC3\xA9"}};
    DruneMetadataCache& cache = Cache("cat");
    cache.GetTableColumns("cat", "db",
                          "t\xC3\xA4"
                          "ble");
    // The names arrive as wide strings and must be looked up as UTF-8. The letter U+00E4 is the
    // bytes C3 A4 there but the single byte E4 in Latin-1, so a conversion to the application's
    // encoding would miss the table.
    const tavro_wstring remark = cache.GetColumnRemarks(
        tavro_wstring("cat"), tavro_wstring("db"), tavro_wstring(L"t\u00E4ble"), tavro_wstring(L"gr\u00F6\u00DFe"), 0);
    EXPECT_EQ(tavro_wstring(L"R\u00E9sum\u00E9"), remark);
}

TEST_F(MetadataCacheTest, TablePrefetchCompletesTheTree)
{
    m_client.tableLists[{"cat", "db"}] = {{{"t", "TABLE"}}, {}, {}};
    m_client.tableLists[{"other", "s"}] = {{{"v", "VIEW"}}, {}, {}};
    DruneMetadataCache& cache = Cache("cat");

    m_client.failing = {"GetBulkTables"};
    // A refused bulk request is reported as false instead of an exception, so the caller can go on
    // without the prefetch.
    EXPECT_FALSE(cache.PrefetchTablesMetadata(tavro_wstring(""), tavro_wstring("%"), tavro_wstring("%"), true));
    m_client.failing.clear();
    EXPECT_TRUE(cache.PrefetchTablesMetadata(tavro_wstring(""), tavro_wstring("%"), tavro_wstring("%"), true));
    // An empty catalog becomes the current one; a null one stays null.
    EXPECT_TRUE(cache.PrefetchTablesMetadata(tavro_wstring(), tavro_wstring("d%"), tavro_wstring("t"), true));
    // Three calls: the refused one is recorded too, and it already carries "cat" in place of the
    // empty catalog.
    EXPECT_EQ(
        (std::vector<std::string>{"GetBulkTables(cat,%,%)", "GetBulkTables(cat,%,%)", "GetBulkTables(<null>,d%,t)"}),
        m_client.calls);

    // From here on a recorded call means that the prefetch left something incomplete.
    m_client.calls.clear();
    // "other" is known only from the bulk answer, which had a view in it. No catalog list was
    // requested.
    EXPECT_EQ((Names{"", "cat", "other"}), cache.GetCatalogs());
    EXPECT_EQ(Names{"s"}, cache.GetSchemas("other"));
    EXPECT_EQ(Names{"t"}, TableNames(cache.GetSortedTableList("cat", "db")));
    EXPECT_EQ("VIEW", cache.GetTableType(tavro_wstring("other"), tavro_wstring("s"), tavro_wstring("v")));
    // The bulk answer had no temporary tables, and that counts as an answer: the empty lists are
    // given out without asking again.
    EXPECT_TRUE(cache.GetSortedTableList("", "#temp").empty());
    EXPECT_TRUE(cache.GetSortedTableList("", "global_temp").empty());
    EXPECT_TRUE(m_client.calls.empty()) << m_client.calls.front();
}

TEST_F(MetadataCacheTest, ColumnPrefetchKeepsServerOrderAndAddsNoDuplicates)
{
    m_settings.m_isServerSupportsCatalogs = false;
    // The rows of "t" are split by one of "u", so "b" has to find its way back to the table "a"
    // started, and after "a".
    m_client.columns = {
        {"SPARK", "db", "t", "a", "ra"}, {"SPARK", "db", "u", "x", ""}, {"SPARK", "db", "t", "b", "rb"}};
    DruneMetadataCache& cache = Cache("SPARK");
    // A temporary schema in any case is requested as "default", as the recorded call shows.
    EXPECT_TRUE(cache.PrefetchColumnsMetadata(tavro_wstring("SPARK"), tavro_wstring("#Temp"), tavro_wstring("%"),
                                              tavro_wstring("%"), true));
    EXPECT_EQ(std::vector<std::string>{"GetColumns(SPARK,default,%,%)"}, m_client.calls);
    // Reports the columns of "t" a second time. The check for exactly {"a", "b"} below would show
    // a column added twice.
    EXPECT_TRUE(cache.PrefetchColumnsMetadata(tavro_wstring("SPARK"), tavro_wstring("db"), tavro_wstring("t"),
                                              tavro_wstring("%"), true));

    m_client.calls.clear();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), ColumnNames(*cache.GetTableColumns("SPARK", "db", "t")));
    EXPECT_EQ(std::vector<std::string>{"x"}, ColumnNames(*cache.GetTableColumns("SPARK", "db", "u")));
    // The table list comes from the column rows alone: no table request was sent, yet both names
    // are there.
    EXPECT_EQ((Names{"t", "u"}), TableNames(cache.GetSortedTableList("SPARK", "db")));
    EXPECT_EQ(tavro_wstring("rb"), cache.GetColumnRemarks(tavro_wstring("SPARK"), tavro_wstring("db"),
                                                          tavro_wstring("t"), tavro_wstring("b"), 1));
    // The prefetch completes the schema lists with what the server reported.
    EXPECT_EQ(Names{"db"}, cache.GetSchemas("SPARK"));
    EXPECT_TRUE(m_client.calls.empty()) << m_client.calls.front();

    // Without a fetch only the completion runs; a refused request leaves
    // the tree as it was.
    m_client.failing = {"GetColumns"};
    // The same call with true fails and with false succeeds while the client still refuses
    // GetColumns, since false sends no request.
    EXPECT_FALSE(cache.PrefetchColumnsMetadata(tavro_wstring("SPARK"), tavro_wstring("db"), tavro_wstring("%"),
                                               tavro_wstring("%"), true));
    EXPECT_TRUE(cache.PrefetchColumnsMetadata(tavro_wstring("SPARK"), tavro_wstring("db"), tavro_wstring("%"),
                                              tavro_wstring("%"), false));
    // The refused prefetch removed nothing: the columns of "t" are still complete and in order.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), ColumnNames(*cache.GetTableColumns("SPARK", "db", "t")));
}

TEST_F(MetadataCacheTest, ProceduresMatchExactly)
{
    m_client.functions = {"abs", "concat", "upper"};
    DruneMetadataCache& cache = Cache();
    EXPECT_TRUE(cache.HasProcedure("concat"));
    // Neither another letter case nor the beginning of a name counts as a match.
    EXPECT_FALSE(cache.HasProcedure("CONCAT"));
    EXPECT_FALSE(cache.HasProcedure("conc"));
    EXPECT_EQ(m_client.functions, cache.GetFunctions());
}

// What happens between two statements' caches over one connection's column
// cache: the first reads a table, then the second asks for one.
enum class Between
{
    NOTHING,
    FORGET_WHILE_FIRST_READS, // a DDL statement ended while the first read ran
    FORGET_AFTER_FIRST_READ,
};

// One row of the sharing test. The lifetime is in seconds, and each name list must have exactly
// three entries, since the test reads them by index.
struct SharingCase
{
    const char* what;
    uint32_t lifetime;
    Between between;
    std::vector<std::string> first; // catalog, schema, table
    std::vector<std::string> second;
    size_t reads; // GetTableSchema calls of both
};

TEST_F(MetadataCacheTest, StatementsOfAConnectionShareTheColumnsTheyRead)
{
    m_client.columns = {{"cat", "db", "t", "a", "first"}, {"cat", "db", "t", "b", ""}, {"cat", "db2", "t", "z", ""}};
    const std::vector<std::string> t = {"cat", "db", "t"};
    // One read means the second statement took the columns from the connection. Two means it had
    // to ask itself: a lifetime of 0 keeps nothing, Forget drops what was kept, and a read that
    // was running at a Forget may show the table as it was before the change, so it is not kept
    // either. A table without columns is not remembered, so one created later is found.
    const SharingCase cases[] = {
        {"kept for the second", 60, Between::NOTHING, t, t, 1},
        {"names ignore case", 60, Between::NOTHING, t, {"CAT", "Db", "T"}, 1},
        {"lifetime 0 reads per statement", 0, Between::NOTHING, t, t, 2},
        {"a read a Forget overtook is not kept", 60, Between::FORGET_WHILE_FIRST_READS, t, t, 2},
        {"forgotten after the read", 60, Between::FORGET_AFTER_FIRST_READ, t, t, 2},
        {"a table of that name in another schema", 60, Between::NOTHING, t, {"cat", "db2", "t"}, 2},
        {"a table not found is looked for again",
         60,
         Between::NOTHING,
         {"cat", "db", "gone"},
         {"cat", "db", "gone"},
         2},
    };
    for (const SharingCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_client.calls.clear();
        // A new connection cache for each row, declared before the statements' caches that point
        // to it, so it outlives them.
        Drune::DruneConnectionColumnCache connection(c.lifetime);
        m_client.duringColumnRead = [&] {
            if (Between::FORGET_WHILE_FIRST_READS == c.between)
            {
                connection.Forget();
            }
        };
        // The names are copied out because the first cache and its columns end with the block.
        // What the second one finds can then come only from the connection.
        std::vector<std::string> firstNames;
        {
            InspectedCache first(m_client, m_settings, m_logger, "cur", &connection);
            firstNames = ColumnNames(*first.GetTableColumns(c.first[0], c.first[1], c.first[2]));
        }
        // The step refers to this row's locals, and it must not run during the second statement's
        // read.
        m_client.duringColumnRead = nullptr;
        if (Between::FORGET_AFTER_FIRST_READ == c.between)
        {
            connection.Forget();
        }
        InspectedCache second(m_client, m_settings, m_logger, "cur", &connection);
        DSI::DSIResultSetColumns& columns = *second.GetTableColumns(c.second[0], c.second[1], c.second[2]);
        EXPECT_EQ(c.reads, m_client.CountCalls("GetTableSchema"));
        // Compares only rows with identical names. The "db2" row reads another table with column
        // "z", and for the row in another case the number of reads is the proof.
        if (c.first == c.second)
        {
            EXPECT_EQ(firstNames, ColumnNames(columns));
        }
    }
}

TEST_F(MetadataCacheTest, ColumnsTakenFromTheConnectionKeepTheirTypesAndRemarks)
{
    m_client.columns = {{"cat", "db", "t", "a", "first"}, {"cat", "db", "t", "b", ""}};
    Drune::DruneConnectionColumnCache connection(60);
    {
        InspectedCache first(m_client, m_settings, m_logger, "cur", &connection);
        // The result is not used: reading the columns is what gives them to the connection.
        first.GetTableColumns("cat", "db", "t");
    }
    InspectedCache second(m_client, m_settings, m_logger, "cur", &connection);
    DSI::DSIResultSetColumns& columns = *second.GetTableColumns("cat", "db", "t");
    ASSERT_EQ((std::vector<std::string>{"a", "b"}), ColumnNames(columns));
    // Checked before the details below, so that they are known to belong to the shared columns and
    // not to a second read.
    EXPECT_EQ(1u, m_client.CountCalls("GetTableSchema"));
    for (uint16_t index = 0; index < columns.GetColumnCount(); ++index)
    {
        DSI::IColumn& column = *columns.GetColumn(index);
        EXPECT_EQ(SQL_INTEGER, column.GetMetadata()->GetSqlType());
        tavro_wstring table;
        column.GetTableName(table);
        // A shared column still knows its table, as one read from the server would.
        EXPECT_EQ("t", table.GetAsUTF8());
    }
    const tavro_wstring cat("cat"), db("db"), t("t");
    EXPECT_EQ(tavro_wstring("first"), second.GetColumnRemarks(cat, db, t, tavro_wstring("a"), 0));
    // A missing remark stays null on the way through the connection and does not turn into an
    // empty string.
    EXPECT_TRUE(second.GetColumnRemarks(cat, db, t, tavro_wstring("b"), 1).IsNull());
}

// One row of the translation test. A row with nothing unusual is found. The others differ from it
// in the lifetime, the age of the columns, a Forget before or after the keep, or the naming rule.
struct TranslationCase
{
    const char* what;
    uint32_t lifetime;
    bool isForgetBeforeKeep; // between the ticket and the keep
    int readSecondsAgo;      // the oldest columns it was made of
    bool isKeptUniqueNames;  // the rule it was made under
    bool isForgetAfterKeep;
    bool isFound; // by a statement of the same key under unique names
};

// A translation lasts as long as the columns it was made from: it goes with
// them at a Forget, and when they are older than the lifetime.
TEST_F(MetadataCacheTest, TranslationsLastAsLongAsTheColumnsTheyWereMadeOf)
{
    // With a lifetime of 60 seconds, columns read 61 seconds ago are too old and those read 50
    // seconds ago are not. The age counts from the read of the columns, not from the keep, which
    // happens at the same moment in both rows.
    const TranslationCase cases[] = {
        {"kept for the next statement", 60, false, 0, true, false, true},
        {"lifetime 0 keeps none", 0, false, 0, true, false, false},
        {"a Forget after the keep", 60, false, 0, true, true, false},
        {"a Forget overtook the translation", 60, true, 0, true, false, false},
        {"made of columns read a lifetime ago", 60, false, 61, true, false, false},
        {"made of columns read within the lifetime", 60, false, 50, true, false, true},
        {"another rule for result column names", 60, false, 0, false, false, false},
    };
    m_client.columns = {{"cat", "db", "t", "a", ""}, {"cat", "db", "t", "b", ""}};
    for (const TranslationCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Drune::DruneConnectionColumnCache connection(c.lifetime);
        // Taken before the columns are read. A Forget between the ticket and the keep makes the
        // keep refuse the translation, which may rest on outdated columns.
        const Drune::DruneConnectionColumnCache::ReadTicket ticket = connection.BeginRead();
        if (c.isForgetBeforeKeep)
        {
            connection.Forget();
        }
        // A copy of its own, because the reader and the columns it owns end with the block. The
        // reader gets no connection cache, so its read leaves nothing there.
        DSI::DSIResultSetColumns made(true);
        {
            InspectedCache reader(m_client, m_settings, m_logger, "cur", nullptr);
            Drune::CopyColumns(*reader.GetTableColumns("cat", "db", "t"), made);
        }
        // Dates the read back instead of waiting for the lifetime to pass.
        const auto readAt = Drune::DruneConnectionColumnCache::Clock::now() - std::chrono::seconds(c.readSecondsAgo);
        connection.KeepTranslation("key", c.isKeptUniqueNames, "SELECT `a`, `b` FROM `db`.`t`", made, readAt, ticket);
        if (c.isForgetAfterKeep)
        {
            connection.Forget();
        }
        Drune::DruneConnectionColumnCache::TakenTranslation taken;
        // Always asks under unique names. A translation kept under the other rule is not found,
        // since its result columns may be named differently.
        ASSERT_EQ(c.isFound, connection.TakeTranslation("key", true, taken));
        Drune::DruneConnectionColumnCache::TakenTranslation none;
        // Nothing was kept under this key, so it must fail in every row, also where "key" is
        // found.
        EXPECT_FALSE(connection.TakeTranslation("another key", true, none));
        if (c.isFound)
        {
            EXPECT_EQ("SELECT `a`, `b` FROM `db`.`t`", taken.m_texts->m_serverText);
            EXPECT_EQ((std::vector<std::string>{"a", "b"}), ColumnNames(*taken.m_columns));
        }
    }
}

TEST_F(MetadataCacheTest, TheTranslationsOfAConnectionAreBounded)
{
    Drune::DruneConnectionColumnCache connection(60);
    DSI::DSIResultSetColumns none(true);
    const auto now = Drune::DruneConnectionColumnCache::Clock::now();
    const size_t bound = 256;
    // Runs to 256 inclusive, so 257 keys, 0 to 256, are offered to a cache that holds 256.
    for (size_t i = 0; i <= bound; ++i)
    {
        // A fresh ticket for each keep, so the number of entries is the one thing that can refuse
        // it.
        connection.KeepTranslation("key " + std::to_string(i), false, "SELECT " + std::to_string(i), none, now,
                                   connection.BeginRead());
    }
    // Gives "none" for a key that is not held, so one comparison covers both outcomes.
    const auto serverText = [&connection](const std::string& in_key) {
        Drune::DruneConnectionColumnCache::TakenTranslation taken;
        return connection.TakeTranslation(in_key, false, taken) ? taken.m_texts->m_serverText : std::string("none");
    };
    EXPECT_EQ("SELECT " + std::to_string(bound - 1), serverText("key " + std::to_string(bound - 1)));
    // The full cache refuses the newcomer and throws no older entry out: key 255 is still there,
    // key 256 was not taken.
    EXPECT_EQ("none", serverText("key " + std::to_string(bound)));
    // A key seen again replaces its translation, also at the bound.
    connection.KeepTranslation("key 0", false, "SELECT zero", none, now, connection.BeginRead());
    // Replacing needs no new place, so it works while the cache is full.
    EXPECT_EQ("SELECT zero", serverText("key 0"));
    // A text of more bytes than all translations may hold is not kept.
    connection.Forget();
    // 9 << 20 is 9437184 bytes. The Forget above emptied the cache first, so the refusal comes
    // from the size of the text and not from the number of entries.
    const std::string huge(size_t(9) << 20, 'x');
    connection.KeepTranslation("huge", false, huge, none, now, connection.BeginRead());
    EXPECT_EQ("none", serverText("huge"));
}

// One row of the test below: what happens to the translation while a statement holds its columns,
// and whether the next statement gets that same object.
struct GiveBackCase
{
    const char* what;
    bool isForgetBeforeGiveBack;
    bool isKeptAgainBeforeGiveBack;
    bool isTakenAgain; // the next statement takes the columns given back
};

// The columns a statement took with a translation serve the next statement
// of the text, uncopied, unless the translation they came with is gone or
// was made again meanwhile; a statement that finds none given back gets a
// copy of its own.
TEST_F(MetadataCacheTest, ColumnsGivenBackServeTheNextStatementOfTheirTranslation)
{
    const GiveBackCase cases[] = {
        {"given back to the translation they came with", false, false, true},
        {"the translation forgotten meanwhile", true, false, false},
        {"the translation made again meanwhile", false, true, false},
    };
    m_client.columns = {{"cat", "db", "t", "a", ""}, {"cat", "db", "u", "b", ""}};
    DSI::DSIResultSetColumns made(true);
    // The two sets differ in their column name, "a" in the first and "b" in the second, so a name
    // tells which translation the columns came with.
    DSI::DSIResultSetColumns madeAgain(true);
    {
        InspectedCache reader(m_client, m_settings, m_logger, "cur", nullptr);
        Drune::CopyColumns(*reader.GetTableColumns("cat", "db", "t"), made);
        Drune::CopyColumns(*reader.GetTableColumns("cat", "db", "u"), madeAgain);
    }
    for (const GiveBackCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Drune::DruneConnectionColumnCache connection(60);
        const auto now = Drune::DruneConnectionColumnCache::Clock::now();
        connection.KeepTranslation("key", false, "SELECT a", made, now, connection.BeginRead());
        Drune::DruneConnectionColumnCache::TakenTranslation first;
        ASSERT_TRUE(connection.TakeTranslation("key", false, first));
        // Two statements of the text at once: each has columns of its own.
        Drune::DruneConnectionColumnCache::TakenTranslation beside;
        ASSERT_TRUE(connection.TakeTranslation("key", false, beside));
        // Columns given to one statement are not shared with another that runs beside it, so each
        // can use its set without regard to the other.
        EXPECT_NE(first.m_columns.Get(), beside.m_columns.Get());
        // Remembered because giving the columns back empties first.m_columns. It serves only for
        // comparing addresses and is not followed, as the object may be freed by then.
        const DSI::DSIResultSetColumns* const given = first.m_columns.Get();
        if (c.isForgetBeforeGiveBack)
        {
            connection.Forget();
        }
        if (c.isKeptAgainBeforeGiveBack)
        {
            // Same key, new translation: columns of the earlier one must not be handed out with
            // the new text.
            connection.KeepTranslation("key", false, "SELECT b", madeAgain, now, connection.BeginRead());
        }
        // The serial says which translation the columns came with. The key alone could not tell a
        // translation from the one that replaced it. Ownership moves to the connection, whether it
        // keeps the columns or frees them.
        connection.GiveBack("key", first.m_serial, std::move(first.m_columns));
        Drune::DruneConnectionColumnCache::TakenTranslation next;
        if (c.isForgetBeforeGiveBack)
        {
            // Giving columns back does not bring a forgotten translation to life again.
            EXPECT_FALSE(connection.TakeTranslation("key", false, next));
            continue;
        }
        ASSERT_TRUE(connection.TakeTranslation("key", false, next));
        // Columns refused are freed, and a copy may take their address.
        if (c.isTakenAgain)
        {
            // The same address shows that the object itself was passed on without a copy.
            EXPECT_EQ(given, next.m_columns.Get());
        }
        // After a second keep the next statement must see "b": getting "a" would mean that the old
        // columns were accepted.
        const std::vector<std::string> names{c.isKeptAgainBeforeGiveBack ? "b" : "a"};
        EXPECT_EQ(names, ColumnNames(*next.m_columns));
    }
}

// One row of the test below. isMadeOf is what the first statement must answer, and isReadTwice
// adds a second one that takes the columns from the connection.
struct MadeOfCase
{
    const char* what;
    bool isShared;    // a connection cache given
    bool isReadTwice; // a second statement takes the columns from it
    bool isMadeOf;
};

// Only a statement whose every server answer the connection's cache holds
// may keep its translation, with the time the oldest of them was read.
TEST_F(MetadataCacheTest, ATranslationIsKeptOnlyWhenTheConnectionHoldsWhatItRead)
{
    m_client.columns = {{"cat", "db", "t", "a", ""}};
    const MadeOfCase cases[] = {
        {"read and given to the connection", true, false, true},
        {"taken from the connection", true, true, true},
        {"read for the statement alone", false, false, false},
    };
    for (const MadeOfCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Drune::DruneConnectionColumnCache connection(60);
        // Null means that the statement reads for itself and shares nothing.
        Drune::DruneConnectionColumnCache* shared = c.isShared ? &connection : nullptr;
        const auto beforeRead = Drune::DruneConnectionColumnCache::Clock::now();
        {
            InspectedCache first(m_client, m_settings, m_logger, "cur", shared);
            first.GetTableColumns("cat", "db", "t");
            // Starts at the latest possible time, so any read time found is earlier and replaces
            // it.
            auto oldest = Drune::DruneConnectionColumnCache::Clock::time_point::max();
            EXPECT_EQ(c.isMadeOf, first.IsMadeOfConnectionColumns(oldest));
            if (c.isMadeOf && !c.isReadTwice)
            {
                // The time must come from this read, so it cannot lie before the moment noted
                // ahead of it.
                EXPECT_LE(beforeRead, oldest);
            }
        }
        if (!c.isReadTwice)
        {
            continue;
        }
        InspectedCache second(m_client, m_settings, m_logger, "cur", shared);
        second.GetTableColumns("cat", "db", "t");
        const auto madeAt = Drune::DruneConnectionColumnCache::Clock::now();
        // Starts at a time after both statements, so that the last check can tell whether it was
        // moved back to the first read.
        auto oldest = madeAt;
        EXPECT_TRUE(second.IsMadeOfConnectionColumns(oldest));
        // The time of the first statement's read, not the second's.
        EXPECT_LE(beforeRead, oldest);
        // Strictly earlier: an unchanged value would equal madeAt and fail.
        EXPECT_GT(madeAt, oldest);
    }
    // A table list asked of the server is the statement's own.
    Drune::DruneConnectionColumnCache connection(60);
    InspectedCache listing(m_client, m_settings, m_logger, "cur", &connection);
    // Table lists are not held by the connection's column cache, so this one request rules out
    // keeping a translation, even though a connection cache was given.
    listing.GetSortedTableList("cat", "db");
    auto oldest = Drune::DruneConnectionColumnCache::Clock::time_point::max();
    EXPECT_FALSE(listing.IsMadeOfConnectionColumns(oldest));
}

TEST_F(MetadataCacheTest, StatementsThatLeaveTablesUnchanged)
{
    // The first whole word decides, in any case, after blanks, opening parentheses and comments
    // are skipped. INSERT, DELETE and UPDATE change rows but no columns, so they count as leaving
    // tables unchanged. Whatever is not recognised counts as a change, which costs another read at
    // most: "SELECTION" is not SELECT, and an unclosed comment or an empty text has no first word.
    const std::pair<const char*, bool> cases[] = {
        {"SELECT 1", true},
        {"  ((select a from t))", true},
        {"/* report 7 */ SELECT a FROM t", true},
        {"-- note\nwith x AS (SELECT 1) SELECT * FROM x", true},
        {"VALUES (1)", true},
        {"FROM t INSERT OVERWRITE TABLE u SELECT a", true},
        {"INSERT INTO t VALUES (1)", true},
        {"DELETE FROM t WHERE a = 1", true},
        {"update t SET a = 2", true},
        {"show tables", true},
        {"DESCRIBE t", true},
        {"desc t", true},
        {"EXPLAIN SELECT 1", true},
        {"ALTER TABLE t ADD COLUMNS (c INT)", false},
        {"CREATE TABLE t (a INT)", false},
        {"create or replace temporary view v AS SELECT 1", false},
        {"DROP TABLE t", false},
        {"USE shop", false},
        {"MERGE INTO t USING s ON t.a = s.a WHEN MATCHED THEN UPDATE SET *", false},
        {"REPLACE TABLE t (a INT)", false},
        {"CACHE TABLE c AS SELECT 1", false},
        {"REFRESH TABLE t", false},
        {"SET spark.sql.ansi.enabled=true", false},
        {"SELECTION", false},
        {"/* unclosed SELECT", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, Drune::DruneConnectionColumnCache::LeavesTablesUnchanged(c.first)) << c.first;
    }
}

} // namespace
