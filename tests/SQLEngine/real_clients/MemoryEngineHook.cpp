// Makes every statement of the test driver library use the in-memory SQL
// engine with its catalog served by the engine's own sources. Linked after
// the test driver's objects, so the hook it sets is constructed first.
#include "MemoryDataEngine.h"
#include "TestDSIDriver.h"

namespace {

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
    }
};

const MemoryEngineHook g_hook;

} // namespace
