#include "ODBC/ExplicitAppDescriptor.h"

#include "ODBC/IDescriptorListener.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {


ExplicitAppDescriptor::ExplicitAppDescriptor(void* in_handle,
                                             Support::SharedPtr<Support::IMessageSource> in_messageSource,
                                             Support::ILogger* in_log, Connection* in_connection)
    : AppDescriptor(in_handle, in_messageSource, in_log, m_ownLock, in_connection, true)
{
    GetHeader().SetAllocType(SQL_DESC_ALLOC_USER);
}

ExplicitAppDescriptor::~ExplicitAppDescriptor()
{
    std::set<IDescriptorListener*> listeners;
    {
        HandleLockHolder lock(m_ownLock);
        listeners = m_listeners;
    }
    // Without the descriptor's lock: each statement detaches under its own
    // lock, after a fetch or execution running through this descriptor ends
    // (the set is ordered by address).
    for (IDescriptorListener* listener : listeners)
    {
        try
        {
            listener->DropDescriptor(this);
        }
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(GetLog(), "Tavro::ODBC", "ExplicitAppDescriptor", "~ExplicitAppDescriptor")
    }
    // A descriptor call still running on another thread ends before the
    // lock goes.
    HandleLockHolder lock(m_ownLock);
}

void ExplicitAppDescriptor::RegisterListener(IDescriptorListener* in_listener)
{
    HandleLockHolder lock(m_ownLock);
    m_listeners.insert(in_listener);
}

void ExplicitAppDescriptor::UnregisterListener(IDescriptorListener* in_listener)
{
    HandleLockHolder lock(m_ownLock);
    m_listeners.erase(in_listener);
}

bool ExplicitAppDescriptor::HasListener(IDescriptorListener* in_listener) const
{
    HandleLockHolder lock(m_ownLock);
    return 0 != m_listeners.count(in_listener);
}

} // namespace ODBC
} // namespace Tavro
