// The metadata helper's walk over the cache: catalog and schema filters as
// patterns and as identifiers, both without case, byte order at every level,
// empty levels, and the procedures of the server.
#include "metadata_cache_testing.h"
#include "product_driver_testing.h"
#include "typed_data_singletons.h"

#include "FakeLogger.h"

#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/DruneMetadataHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Tavro;
using DriverTest::CatalogClient;
using Drune::DruneMetadataCache;
using Drune::DruneMetadataHelper;
using Support::tavro_wstring;

namespace {

::testing::Environment* const s_configuration =
    ::testing::AddGlobalTestEnvironment(new FerrowTest::ProductConfiguration());

// Sets up a small server whose names are picked to tell rules apart: "SPARK" and "spark" differ
// only in case, "a_b" and "axb" only in a character that is also a wildcard, and "empty" has no
// schemas.
class MetadataHelperTest : public FerrowTest::ProductDriverTest
{
protected:
    MetadataHelperTest()
        : m_connection(m_environment->CreateConnection()),
          m_statement(m_connection->CreateStatement()),
          m_settings(dynamic_cast<Drune::DruneConnection&>(*m_connection).GetSettings()),
          m_logger(Support::LOG_TRACE),
          m_client(&m_logger)
    {
        // m_settings refers to the connection's own settings, so these assignments change what the
        // connection holds and not a copy.
        m_settings.m_isServerSupportsCatalogs = true;
        m_settings.m_showSystemTable = false;
        m_settings.m_isEnableCurrentCatalogCheckOnMetadataQuery = false;
        // Deliberately not in byte order, as are the schemas of "cat" and the tables of "db"
        // below, so a sorted walk cannot be an echo of the client's order.
        m_client.catalogs = {"spark", "SPARK", "cat", "empty"};
        m_client.schemas["cat"] = {"db", "a_b", "axb"};
        m_client.schemas["SPARK"] = {"s"};
        m_client.schemas["spark"] = {"s"};
        m_client.tableLists[{"cat", "db"}] = {{{"z", "TABLE"}, {"b", "VIEW"}}, {}, {}};
        m_client.tableLists[{"cat", "a_b"}] = {{{"t", "TABLE"}}, {}, {}};
        m_client.tableLists[{"cat", "axb"}] = {{{"t", "TABLE"}}, {}, {}};
        m_client.tableLists[{"SPARK", "s"}] = {{{"up", "TABLE"}}, {}, {}};
        m_client.tableLists[{"spark", "s"}] = {{{"low", "TABLE"}}, {}, {}};
        // The empty catalog's two lists come from one request in the
        // current catalog.
        m_client.tableLists[{"cat", "#temp"}] = {{}, {{"tmp", "LOCAL TEMPORARY"}}, {{"g", "GLOBAL TEMPORARY"}}};
    }

    // "catalog.schema.table" of every table the walk gives.
    std::vector<std::string> Walk(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                  bool in_isCatalogIdentifier = false, bool in_isSchemaIdentifier = false)
    {
        // Each walk gets a new cache, so one walk cannot answer from what another loaded. The
        // client is shared, however, and its record of calls keeps growing within a test.
        DruneMetadataCache cache(m_client, m_settings, m_logger, "cat");
        // The literal "\\" is a single backslash, the escape character for the patterns.
        DruneMetadataHelper helper(Statement(), cache, in_catalog, in_schema, "\\", in_isCatalogIdentifier,
                                   in_isSchemaIdentifier, m_settings, "cat");
        std::vector<std::string> tables;
        SQLEngine::_Identifier identifier;
        while (helper.GetNextTable(identifier))
        {
            tables.push_back(identifier.m_catalog.GetAsUTF8() + "." + identifier.m_schema.GetAsUTF8() + "." +
                             identifier.m_name.GetAsUTF8());
        }
        // Asking again after the end must give false again, not start the walk over.
        EXPECT_FALSE(helper.GetNextTable(identifier));
        return tables;
    }

    // The cast is to a reference, so a statement of another type throws std::bad_cast instead of
    // giving a null pointer.
    Drune::DruneStatement& Statement() { return dynamic_cast<Drune::DruneStatement&>(*m_statement); }

    // Members are built in this order and destroyed in reverse, so the order matters: the
    // statement comes from the connection, m_settings refers into the connection, and the client
    // is given the address of the logger.
    FerrowTest::TypedDataSingletons m_singletons;
    Support::AutoPtr<DSI::IConnection> m_connection;
    Support::AutoPtr<DSI::IStatement> m_statement;
    Drune::DruneSettings& m_settings;
    FerrowTest::FakeLogger m_logger;
    CatalogClient m_client;
};

// Two default-constructed filters select everything, including the temporary tables under the
// empty catalog.
TEST_F(MetadataHelperTest, UnfilteredWalkInByteOrderWithTheEmptyCatalog)
{
    // The empty catalog sorts first, then "S" (0x53), "c" (0x63) and "s" (0x73). Inside "cat",
    // "a_b" precedes "axb" because "_" (0x5F) is below "x" (0x78). The temporary tables are set up
    // under "cat" and "#temp" but come out with no catalog, the global one under "global_temp".
    EXPECT_EQ((std::vector<std::string>{".#temp.tmp", ".global_temp.g", "SPARK.s.up", "cat.a_b.t", "cat.axb.t",
                                        "cat.db.b", "cat.db.z", "spark.s.low"}),
              Walk(tavro_wstring(), tavro_wstring()));
    // A catalog without schemas asks for no tables.
    EXPECT_EQ(1, std::count(m_client.calls.begin(), m_client.calls.end(), "GetSchemaNames(empty,cat)"));
    for (const std::string& call : m_client.calls)
    {
        // A recorded request starts with its catalog, so this text would show up in a table
        // request for "empty" whatever the schema.
        EXPECT_EQ(std::string::npos, call.find("GetTables(empty")) << call;
    }
}

// Every case names a catalog, and none expects the temporary tables: a catalog filter keeps the
// empty catalog out of the walk.
TEST_F(MetadataHelperTest, CatalogAndSchemaFilters)
{
    struct Case
    {
        tavro_wstring catalog;
        // When true the text is one name, not a pattern. The same kind of flag follows for the
        // schema.
        bool isCatalogIdentifier;
        tavro_wstring schema;
        bool isSchemaIdentifier;
        std::vector<std::string> tables;
    } cases[] = {
        // Names are not case-sensitive: neither a pattern nor an identifier
        // minds case; an identifier drops trailing blanks.
        {tavro_wstring("SP%"), false, tavro_wstring(), false, {"SPARK.s.up", "spark.s.low"}},
        {tavro_wstring("sPaRk"), false, tavro_wstring(), false, {"SPARK.s.up", "spark.s.low"}},
        {tavro_wstring("spark  "), true, tavro_wstring(), false, {"SPARK.s.up", "spark.s.low"}},
        {tavro_wstring("cat"), false, tavro_wstring("a\\_b"), false, {"cat.a_b.t"}},
        {tavro_wstring("CAT"), false, tavro_wstring("A\\_B"), false, {"cat.a_b.t"}},
        {tavro_wstring("cat"), false, tavro_wstring("a_b"), false, {"cat.a_b.t", "cat.axb.t"}},
        {tavro_wstring("Cat"), false, tavro_wstring("D%"), false, {"cat.db.b", "cat.db.z"}},
        {tavro_wstring("cat"), false, tavro_wstring("DB "), true, {"cat.db.b", "cat.db.z"}},
        // Folding is no wildcard: the whole name must match.
        {tavro_wstring("CAT"), false, tavro_wstring("D"), false, {}},
        {tavro_wstring("SPARKS"), false, tavro_wstring(), false, {}},
        {tavro_wstring("none"), false, tavro_wstring(), false, {}},
        {tavro_wstring("empty"), false, tavro_wstring("%"), false, {}},
    };
    for (const Case& c : cases)
    {
        // The pattern a\_b takes the underscore literally and gives only "a_b", while a_b lets it
        // stand for any one character and gives "axb" too. The filters are printed on failure
        // because all cases share one test.
        EXPECT_EQ(c.tables, Walk(c.catalog, c.schema, c.isCatalogIdentifier, c.isSchemaIdentifier))
            << c.catalog.GetAsUTF8() << " / " << c.schema.GetAsUTF8();
    }
}

// Without server catalogs a walk over any other catalog fails as the cache
// does.
TEST_F(MetadataHelperTest, CacheErrorsPassThrough)
{
    m_settings.m_isServerSupportsCatalogs = false;
    // A request for schemas that gets as far as the client is recorded and then throws
    // ErrorException, the type expected below.
    m_client.failing = {"GetSchemaNames"};
    DruneMetadataCache cache(m_client, m_settings, m_logger, "SPARK");
    DruneMetadataHelper helper(Statement(), cache, tavro_wstring(), tavro_wstring(), nullptr, false, false,
                               m_settings, "SPARK");
    SQLEngine::_Identifier identifier;
    // The cache and the helper are constructed outside the check, so the error has to come from
    // the first step of the walk; a throwing constructor would fail the test.
    EXPECT_THROW(helper.GetNextTable(identifier), Support::ErrorException);
}

TEST_F(MetadataHelperTest, ProceduresInTheCurrentCatalogWhateverTheFilter)
{
    // One cache serves both helpers below. The second must find the functions added after the
    // first came back empty, so an empty answer must not stick.
    DruneMetadataCache cache(m_client, m_settings, m_logger, "cat");
    SQLEngine::_Identifier identifier;
    {
        // Neither "other" nor "x" exists on this server; the filters are there to show that
        // procedures ignore them.
        DruneMetadataHelper helper(Statement(), cache, tavro_wstring("other"), tavro_wstring("x"), nullptr, false,
                                   false, m_settings, "cat");
        EXPECT_FALSE(helper.GetNextProcedure(identifier));
    }
    m_client.functions = {"abs", "upper"};
    DruneMetadataHelper helper(Statement(), cache, tavro_wstring("other"), tavro_wstring("x"), nullptr, false, false,
                               m_settings, "cat");
    std::vector<std::string> procedures;
    while (helper.GetNextProcedure(identifier))
    {
        // The schema must be an empty string and not null. In the joined text it is only the
        // nothing between two dots, as in "cat..abs", so it is checked by itself.
        EXPECT_FALSE(identifier.m_schema.IsNull());
        procedures.push_back(identifier.m_catalog.GetAsUTF8() + "." + identifier.m_schema.GetAsUTF8() + "." +
                             identifier.m_name.GetAsUTF8());
    }
    EXPECT_EQ((std::vector<std::string>{"cat..abs", "cat..upper"}), procedures);
    // As with tables, a finished walk stays finished.
    EXPECT_FALSE(helper.GetNextProcedure(identifier));
}

} // namespace
