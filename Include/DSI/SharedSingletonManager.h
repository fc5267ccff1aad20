#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// Starts and stops, once per process under a count, the objects the layers
// share: the platform layer, the settings reader, the driver-manager
// characteristics, the driver made by the registered driver factory, the
// thread pool, the security singleton, the six type utilities of the typed
// data model and the C data pool. The ODBC layer's driver calls Initialize
// when it starts and Uninitialize when it goes.
class SharedSingletonManager
{
public:
    // Counted: only the first call starts anything. The first start-up runs
    // under the manager's lock, so a concurrent caller waits for it. When it
    // fails, what it made is undone, the count is back where it was and the
    // exception propagates: a later call starts afresh. A driver factory that
    // makes no driver ends the process, as does a later call whose server
    // flag differs from the first.
    static void Initialize(bool in_isServer);

    // Counted: the call matching the first Initialize tears everything down
    // (a thread pool still running is left). More calls than Initialize end
    // the process.
    static void Uninitialize();

    // Initialize calls not yet matched by Uninitialize.
    static int32_t GetInitCount();
};

} // namespace DSI
} // namespace Tavro
