#pragma once

#include "Support/ThreadPool.h"

namespace Tavro {
namespace Support {

// Tells the process-wide pool's thread event handler that a worker thread
// begins (construction) and ends (destruction). Workers of every pool report
// to the process-wide pool's handler. Nothing is reported when no
// process-wide pool is registered or it has no handler.
class AutoThreadEventHandler
{
public:
    AutoThreadEventHandler();
    ~AutoThreadEventHandler();

    AutoThreadEventHandler(const AutoThreadEventHandler&) = delete;
    AutoThreadEventHandler& operator=(const AutoThreadEventHandler&) = delete;

private:
    ThreadEventHandler m_handler;
};

} // namespace Support
} // namespace Tavro
