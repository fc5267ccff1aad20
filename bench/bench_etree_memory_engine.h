// An in-memory data engine with its context, under the process's driver and
// SQL-to-SQL converters as start-up installs them, around one execution-tree
// benchmark's work.
#pragma once

#include "bench_etree_engine.h"

#include "DSI/DSIDriverSingleton.h"
#include "MemoryDataEngine.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "catalog_testing.h"

namespace FerrowBench {

template <class Work>
void WithMemoryEngine(Work in_work)
{
    WithEngine([&] {
        FerrowTest::CatalogSetup setup;
        // The statement's memory context reads the settings of the process's driver.
        for (const auto key : {Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH})
        {
            setup.m_driver.SetInt32Property(key, 65532);
        }
        Tavro::DSI::DSIDriverSingleton::SetInstance(&setup.m_driver, 1);
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
        {
            FerrowTest::MemoryDataEngine engine(&setup.m_statement, FerrowTest::MemoryCatalog::Sample(), true);
            engine.CreateContext();
            in_work(engine);
        }
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    });
}

} // namespace FerrowBench
