#include "DSI/DSIDriverSingleton.h"

#include "DSI/IDriver.h"
#include "Support/AttributeData.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

IDriver* DSIDriverSingleton::s_dsiDriver = nullptr;
int32_t DSIDriverSingleton::m_maxRetrieveDataChunkSize = 0;
int32_t DSIDriverSingleton::m_maxPushParamDataChunkSize = 0;
int32_t DSIDriverSingleton::m_maxExtraRetrieveDataChunkSize = 0;

namespace {

// Stores the property before checking it, so that the value is visible in a
// core dump of the failed check.
void CacheChunkMaximum(IDriver& in_driver, DSIDriverPropertyKey in_key, const char* in_name, int32_t& out_cached)
{
    const Support::AttributeData* value = in_driver.GetProperty(in_key);
    // A driver raises for a property it lacks; null is a broken driver.
    TAVRO_ASSERT(value);
    out_cached = value->GetInt32Value();
    if (out_cached < 0)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "DSI_DRIVER_MAXIMUM_%s was %d, must be non-negative.",
                             in_name, out_cached);
    }
}

} // namespace

void DSIDriverSingleton::SetInstance(IDriver* in_driver, uint64_t in_instanceID)
{
    s_dsiDriver = in_driver;
    if (!in_driver)
    {
        return;
    }
    in_driver->SetInstanceID(in_instanceID);
    CacheChunkMaximum(*in_driver, DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, "RETRIEVE_DATA_CHUNK_SIZE",
                      m_maxRetrieveDataChunkSize);
    CacheChunkMaximum(*in_driver, DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, "PUSH_PARAM_DATA_CHUNK_SIZE",
                      m_maxPushParamDataChunkSize);
    CacheChunkMaximum(*in_driver, DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, "RETRIEVE_DATA_FOR_LENGTH",
                      m_maxExtraRetrieveDataChunkSize);
}

} // namespace DSI
} // namespace Tavro
