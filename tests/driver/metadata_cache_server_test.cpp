// The metadata cache over the real HiveServer2 client and the test server:
// the requests a bulk load and a whole walk send, and a connection checking
// a catalog name against the server's list.
#include "statement_execution_testing.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/DruneMetadataHelper.h"

#include "DSI/IStatement.h"

#include <algorithm>

using namespace FerrowTest;
using Tavro::Drune::DruneMetadataCache;
using Tavro::Drune::DruneMetadataHelper;
using Tavro::Support::tavro_wstring;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());
::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

using Names = std::vector<std::string>;

class MetadataCacheServerTest : public ServerClientTest
{
protected:
    // Both sides must agree on catalogs: the server option makes it report them, and the driver
    // setting makes the client use them.
    void StartWithCatalogs()
    {
        FerrowTestServer::ServerOptions options;
        options.serverCatalogs = true;
        Start(options, [](Tavro::Drune::DruneSettings& io) {
            io.m_isEnableMultipleCatalogsSupport = true;
            io.m_useAsyncExec = false;
        });
    }

    // Counts exact call names since the fixture's mark, so requests sent before the mark do not
    // disturb the numbers.
    size_t CountSinceMark(const std::string& in_call) const
    {
        const Names calls = CallsSinceMark();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), in_call));
    }
};

TEST_F(MetadataCacheServerTest, ABulkLoadAnswersAWholeWalkWithOneTablesRequest)
{
    StartWithCatalogs();
    // The order matters: the sales database must exist before the table created in it.
    for (const char* statement : {"CREATE DATABASE sales", "CREATE TABLE sales.orders (x INT)", "CREATE TABLE t (x INT)"})
    {
        Prepare(statement);
    }
    DruneMetadataCache cache(*m_client, Settings(), m_log, "spark_catalog");
    // The null catalog sets no limit on catalogs, "%" matches every schema and table, and the last
    // argument asks for the request to be sent rather than only completing the tree.
    ASSERT_TRUE(cache.PrefetchTablesMetadata(tavro_wstring(), tavro_wstring("%"), tavro_wstring("%"), true));

    Tavro::Support::AutoPtr<Tavro::DSI::IStatement> statement = Connection().CreateStatement();
    DruneMetadataHelper helper(dynamic_cast<Tavro::Drune::DruneStatement&>(*statement), cache, tavro_wstring(),
                               tavro_wstring(), nullptr, false, false, Settings(), "spark_catalog");
    Names tables;
    Tavro::SQLEngine::_Identifier identifier;
    // Each step overwrites identifier, so its three names are joined and stored before the next
    // call.
    while (helper.GetNextTable(identifier))
    {
        tables.push_back(identifier.m_catalog.GetAsUTF8() + "." + identifier.m_schema.GetAsUTF8() + "." +
                         identifier.m_name.GetAsUTF8());
    }
    // The walk goes schema by schema in sorted order. The table all_types was not created above:
    // the server brings it along.
    EXPECT_EQ((Names{"spark_catalog.default.all_types", "spark_catalog.default.t", "spark_catalog.sales.orders"}),
              tables);
    // The single GetTables is the bulk load. Its answer also filled the catalog and schema levels,
    // so the walk found nothing left to ask for.
    EXPECT_EQ(1u, CountSinceMark("GetTables")) << ::testing::PrintToString(CallsSinceMark());
    EXPECT_EQ(0u, CountSinceMark("GetCatalogs"));
    EXPECT_EQ(0u, CountSinceMark("GetSchemas"));
}

// Exact: letter case counts; a statement, client and cache of its own.
TEST_F(MetadataCacheServerTest, ACatalogNameIsCheckedAgainstTheServersList)
{
    StartWithCatalogs();
    Settings().m_isValidateCatalogAgainstServer = true;
    EXPECT_TRUE(Connection().IsValidCatalog(tavro_wstring("spark_catalog")));
    EXPECT_FALSE(Connection().IsValidCatalog(tavro_wstring("SPARK_CATALOG")));
    EXPECT_FALSE(Connection().IsValidCatalog(tavro_wstring("other")));
    // Three checks cost three requests, as no answer is reused between them.
    EXPECT_EQ(3u, CountSinceMark("GetCatalogs"));

    // With the setting off, the name refused above is accepted and the count stays at 3.
    Settings().m_isValidateCatalogAgainstServer = false;
    EXPECT_TRUE(Connection().IsValidCatalog(tavro_wstring("other")));
    EXPECT_EQ(3u, CountSinceMark("GetCatalogs"));
}

} // namespace
