// The process's driver for the benchmarks of temporary storage: the default
// memory settings (strategy 2, a 2048 MB budget, 80 % threshold, plain swap
// files) and the long-data piece sizes, installed as the DSI driver; and a
// statement's memory context that is never canceled.
#pragma once

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IMemoryContext.h"
#include "Support/AttributeData.h"

#include <atomic>
#include <cstdint>

#include "dsi_test_doubles.h"

namespace FerrowBench {

inline void UseDefaultMemorySettings(FerrowTest::PropertyDriver& io_driver)
{
    using namespace Tavro;
    for (const auto key : {DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                           DSI::DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
                           DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH})
    {
        io_driver.SetInt32Property(key, 65532);
    }
    io_driver.SetProperty(DSI::DSI_DRIVER_MEMORY_MANAGER_STRATEGY, Support::AttributeData::MakeNewUInt16AttributeData(2));
    io_driver.SetProperty(DSI::DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT,
                          Support::AttributeData::MakeNewUIntNativeAttributeData(2048));
    io_driver.SetProperty(DSI::DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT,
                          Support::AttributeData::MakeNewUInt16AttributeData(80));
    io_driver.SetProperty(DSI::DSI_DRIVER_ENCRYPT_SWAP_FILE, Support::AttributeData::MakeNewUInt32AttributeData(0));
    DSI::DSIDriverSingleton::SetInstance(&io_driver, 1);
}

// The swap tests' 1 MiB budget (2 % low-memory threshold) with the block cap
// of strategy 2 when the run spills, else the default budget without a cap on
// resident blocks (strategy 3).
inline void UseSpillingOrDefaultMemorySettings(FerrowTest::PropertyDriver& io_driver, bool in_isSpilled)
{
    using namespace Tavro;
    UseDefaultMemorySettings(io_driver);
    io_driver.SetProperty(DSI::DSI_DRIVER_MEMORY_MANAGER_STRATEGY,
                          Support::AttributeData::MakeNewUInt16AttributeData(in_isSpilled ? 2 : 3));
    if (in_isSpilled)
    {
        io_driver.SetProperty(DSI::DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT,
                              Support::AttributeData::MakeNewUIntNativeAttributeData(1));
        io_driver.SetProperty(DSI::DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT,
                              Support::AttributeData::MakeNewUInt16AttributeData(2));
    }
}

class MemoryContext : public Tavro::DSI::IMemoryContext
{
public:
    const std::atomic<bool>& IsCanceled() const override { return m_canceled; }
    const void* GetQuerySpecificID() const override { return this; }
    uint32_t GetQueryTimeOut() const override { return 0; }

private:
    std::atomic<bool> m_canceled{false};
};

} // namespace FerrowBench
