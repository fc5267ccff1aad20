#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

class IDriver;

// The process-wide driver. Every layer reaches the driver, and through it the
// driver log, the message source and the driver's location, only here. Start-up
// installs the driver and teardown clears it, serialised by the shared
// singleton manager; everything else only reads, without a lock.
class DSIDriverSingleton
{
public:
    // Null before start-up and after teardown: code that only logs then has
    // nowhere to log.
    static IDriver* GetDSIDriver() { return s_dsiDriver; }

    // Installs the driver, hands it the instance id and caches its chunk
    // maxima; a negative maximum ends the process. Null clears the driver and
    // leaves the id and the maxima as they were.
    static void SetInstance(IDriver* in_driver, uint64_t in_instanceID);

    // Copies of the driver's data-transfer maxima, read by the data-transfer
    // code on every call; they keep their last values after teardown.
    static int32_t m_maxRetrieveDataChunkSize;
    static int32_t m_maxPushParamDataChunkSize;
    static int32_t m_maxExtraRetrieveDataChunkSize;

private:
    // Owned by the shared singleton manager.
    static IDriver* s_dsiDriver;
};

} // namespace DSI
} // namespace Tavro
