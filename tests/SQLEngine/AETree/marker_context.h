// A data-engine context over the in-memory engine for tests that make
// parameter markers outside an engine fixture. The test program installs the
// typed-data factories.
#pragma once

#include "../engine_testing.h"

#include <memory>

namespace AETreeTesting {

class MarkerContext
{
public:
    MarkerContext() : m_catalog(FerrowTest::MemoryCatalog::Sample())
    {
        // The statement's memory context reads the settings of the
        // process's driver.
        for (const auto key : {Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH})
        {
            m_setup.m_driver.SetInt32Property(key, 65532);
        }
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_setup.m_driver, 1);
        m_engine = std::make_unique<FerrowTest::MemoryDataEngine>(&m_statement, m_catalog);
        m_engine->CreateContext();
    }
    ~MarkerContext()
    {
        m_engine.reset();
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    }

    MarkerContext(const MarkerContext&) = delete;
    MarkerContext& operator=(const MarkerContext&) = delete;

    Tavro::SQLEngine::DSIExtDataEngineContext* Get() const { return m_engine->GetContext(); }

private:
    FerrowTest::CatalogSetup m_setup;
    FerrowTest::ListeningStatement m_statement{m_setup.m_connection};
    std::shared_ptr<FerrowTest::MemoryCatalog> m_catalog;
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
};

} // namespace AETreeTesting
