// Makes every statement of the test driver library use the in-memory SQL
// engine with its catalog served by the engine's own sources, and every
// connection start in the engine's catalog, as a server's session does, so
// that clients passing a null catalog (isql) list its tables. Linked after
// the test driver's objects, so the hooks it sets are constructed first.
#include "MemoryDataEngine.h"
#include "TestDSIDriver.h"

#include "DSI/DSIConnPropertyKey.h"
#include "Support/AttributeData.h"

namespace {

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
        FerrowTest::TestDriverScript::s_createDataEngine = [catalog](Tavro::DSI::IStatement* in_statement) {
            return Tavro::Support::AutoPtr<Tavro::DSI::IDataEngine>(
                new FerrowTest::MemoryDataEngine(in_statement, catalog));
        };
        FerrowTest::TestDriverScript::s_createConnection = &CreateMemoryEngineConnection;
    }
};

const MemoryEngineHook g_hook;

} // namespace
