// A statement's data-engine context over the in-memory engine (over the
// sample catalog unless given another), for code that needs one outside an engine fixture (nodes made
// alone in tests, benchmarks). The caller installs the typed-data factories.
#pragma once

#include "MemoryDataEngine.h"
#include "QuietWarningListener.h"
#include "catalog_testing.h"

#include "DSI/DSIDriverSingleton.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "Support/AttributeData.h"

#include <memory>
#include <utility>

namespace FerrowTest {

// A statement as the engine reads the driver's type names through it: with a
// warning listener for their conversions and the query time-out (0: none)
// under which the sorted catalog result reserves memory.
class TypeNameStatement : public LoggedStatement
{
public:
    using LoggedStatement::LoggedStatement;

    Tavro::Support::IWarningListener* GetWarningListener() override { return &m_listener; }
    Tavro::Support::AttributeData* GetProperty(Tavro::DSI::DSIStmtPropertyKey in_key) override
    {
        return (Tavro::DSI::DSI_STMT_QUERY_TIMEOUT == in_key) ? m_queryTimeout.Get() : nullptr;
    }

private:
    QuietWarningListener m_listener;
    Tavro::Support::AutoPtr<Tavro::Support::AttributeData> m_queryTimeout{
        Tavro::Support::AttributeData::MakeNewUIntNativeAttributeData(0)};
};

class MemoryEngineContext
{
public:
    explicit MemoryEngineContext(std::shared_ptr<MemoryCatalog> in_catalog = MemoryCatalog::Sample())
        : m_catalog(std::move(in_catalog))
    {
        // The statement's memory context reads the settings of the process's
        // driver.
        for (const auto key : {Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH})
        {
            m_setup.m_driver.SetInt32Property(key, 65532);
        }
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_setup.m_driver, 1);
        m_engine = std::make_unique<MemoryDataEngine>(&m_statement, m_catalog);
        m_engine->CreateContext();
    }
    ~MemoryEngineContext()
    {
        m_engine.reset();
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    }

    MemoryEngineContext(const MemoryEngineContext&) = delete;
    MemoryEngineContext& operator=(const MemoryEngineContext&) = delete;

    Tavro::SQLEngine::DSIExtDataEngineContext* Get() const { return m_engine->GetContext(); }
    MemoryDataEngine& GetEngine() const { return *m_engine; }

private:
    CatalogSetup m_setup;
    TypeNameStatement m_statement{m_setup.m_connection};
    std::shared_ptr<MemoryCatalog> m_catalog;
    std::unique_ptr<MemoryDataEngine> m_engine;
};

} // namespace FerrowTest
