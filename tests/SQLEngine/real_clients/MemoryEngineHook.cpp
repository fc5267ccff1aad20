// Makes every statement of the test driver library use the in-memory SQL
// engine with its catalog served by the engine's own sources, and every
// connection start in the engine's catalog, as a server's session does, so
// that clients passing a null catalog (isql) list its tables. Linked after
// the test driver's objects, so the hooks it sets are constructed first.
#include "MemoryDataEngine.h"
#include "TestDSIDriver.h"

#include "DSI/DSIConnPropertyKey.h"
#include "Support/AttributeData.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// With "FERROW_TEST_WIDE_CATALOG_COLUMNS" set to N, N more columns in 200
// column tables "w00000", "w00001" ... listed in a scrambled order, so that
// SQLColumns has many rows to sort.
void AddWideTables(FerrowTest::MemoryCatalog& io_catalog)
{
    const char* value = std::getenv("FERROW_TEST_WIDE_CATALOG_COLUMNS");
    const long columns = nullptr == value ? 0 : std::atol(value);
    const long perTable = 200;
    const long tables = (columns + perTable - 1) / perTable;
    for (long at = 0; at < tables; ++at)
    {
        // A permutation of the tables while their count is prime to 37.
        const long table = (at * 37) % tables;
        FerrowTest::MemoryTableData data{L"SPARK", L"default", L"w", {}, {}};
        const std::wstring number = std::to_wstring(100000 + table).substr(1);
        data.m_name += number;
        const long count = std::min(perTable, columns - table * perTable);
        for (long column = count; column > 0; --column)
        {
            data.m_columns.push_back(L"c" + std::to_wstring(column));
        }
        io_catalog.m_tables.push_back(data);
    }
}

class MemoryEngineConnection : public FerrowTest::TestConnection
{
public:
    using TestConnection::TestConnection;
    using TestConnection::Connect;

    void Connect(const Tavro::DSI::DSIConnSettingRequestMap& in_settings) override
    {
        TestConnection::Connect(in_settings);
        SetProperty(Tavro::DSI::DSI_CONN_CURRENT_CATALOG,
                    Tavro::Support::AttributeData::MakeNewWStringAttributeData(
                        Tavro::Support::tavro_wstring(FerrowTest::MemoryCatalog::Sample()->m_tables.front().m_catalog.c_str())));
    }
};

Tavro::DSI::IConnection* CreateMemoryEngineConnection(Tavro::DSI::IEnvironment* in_environment)
{
    return new MemoryEngineConnection(in_environment);
}

struct MemoryEngineHook
{
    MemoryEngineHook()
    {
        std::shared_ptr<FerrowTest::MemoryCatalog> catalog = FerrowTest::MemoryCatalog::Sample();
        catalog->m_isServedByEngine = true;
        AddWideTables(*catalog);
        FerrowTest::TestDriverScript::s_createDataEngine = [catalog](Tavro::DSI::IStatement* in_statement) {
            return Tavro::Support::AutoPtr<Tavro::DSI::IDataEngine>(
                new FerrowTest::MemoryDataEngine(in_statement, catalog));
        };
        FerrowTest::TestDriverScript::s_createConnection = &CreateMemoryEngineConnection;
    }
};

const MemoryEngineHook g_hook;

} // namespace
