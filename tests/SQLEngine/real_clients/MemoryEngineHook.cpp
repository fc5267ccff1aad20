// Makes every statement of the test driver library use the in-memory SQL
// engine with its catalog served by the engine's own sources, and every
// connection start in the engine's catalog, as a server's session does, so
// that clients passing a null catalog (isql) list its tables. Linked after
// the test driver's objects, so the hooks it sets are constructed first.
//
// With "FERROW_TEST_WRITABLE_TABLE" set, the catalog also has the empty
// table SPARK.default.scores (id INTEGER, name VARCHAR(20)), whose rows the
// engine's data changes change, and connections are not read-only.
#include "MemoryDataEngine.h"
#include "TestDSIDriver.h"

#include "DSI/DSIConnPropertyKey.h"
#include "Support/AttributeData.h"

#include <sqlext.h>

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

bool HasWritableTable()
{
    return nullptr != std::getenv("FERROW_TEST_WRITABLE_TABLE");
}

void AddWritableTable(FerrowTest::MemoryCatalog& io_catalog)
{
    auto rows = std::make_shared<FerrowTest::MemoryTypedRows>();
    FerrowTest::MemoryTypedColumn column;
    column.m_sqlType = SQL_INTEGER;
    column.m_width = sizeof(int32_t);
    rows->m_columns.push_back(column);
    column.m_sqlType = SQL_VARCHAR;
    column.m_width = 0;
    rows->m_columns.push_back(column);
    FerrowTest::MemoryTableData data{L"SPARK", L"default", L"scores", {L"id", L"name"}, {}};
    data.m_columnTypes = {{SQL_INTEGER}, {SQL_VARCHAR, 20}};
    data.m_typedRows = rows;
    data.m_writableRows = rows;
    io_catalog.m_tables.push_back(data);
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
        if (HasWritableTable())
        {
            SetProperty(Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                        Tavro::Support::AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring(L"N")));
        }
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
        if (HasWritableTable())
        {
            AddWritableTable(*catalog);
        }
        FerrowTest::TestDriverScript::s_createDataEngine = [catalog](Tavro::DSI::IStatement* in_statement) {
            return Tavro::Support::AutoPtr<Tavro::DSI::IDataEngine>(
                new FerrowTest::MemoryDataEngine(in_statement, catalog));
        };
        FerrowTest::TestDriverScript::s_createConnection = &CreateMemoryEngineConnection;
    }
};

const MemoryEngineHook g_hook;

} // namespace
