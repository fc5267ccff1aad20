#include "Support/AutoThreadEventHandler.h"

#include "Support/SingletonWrapperT.h"

namespace Tavro {
namespace Support {

namespace {

// A pool used before start-up registered the process-wide one (a layer's own
// pool in a tool or a test) has no one to report to.
ThreadEventHandler ProcessWideHandler()
{
    if (!SingletonWrapperT<ThreadPool>::HasInstance())
    {
        return nullptr;
    }
    return SingletonWrapperT<ThreadPool>::GetInstance()->GetThreadEventHandler();
}

} // namespace

AutoThreadEventHandler::AutoThreadEventHandler() : m_handler(ProcessWideHandler())
{
    if (nullptr != m_handler)
    {
        m_handler(THREAD_EVENT_STARTED, nullptr);
    }
}

AutoThreadEventHandler::~AutoThreadEventHandler()
{
    if (nullptr != m_handler)
    {
        m_handler(THREAD_EVENT_ENDING, nullptr);
    }
}

} // namespace Support
} // namespace Tavro
