#include "ODBC/ExplicitAppDescriptor.h"

#include "Support/CriticalSectionLock.h"

namespace Tavro {
namespace ODBC {

ExplicitAppDescriptor::ExplicitAppDescriptor(void* in_handle,
                                             Support::SharedPtr<Support::IMessageSource> in_messageSource,
                                             Support::ILogger* in_log, Connection* in_connection)
    : AppDescriptor(in_handle, in_messageSource, in_log, m_ownLock, in_connection)
{
}

void ExplicitAppDescriptor::RegisterListener(IDescriptorListener* in_listener)
{
    Support::CriticalSectionLock lock(m_ownLock);
    m_listeners.insert(in_listener);
}

void ExplicitAppDescriptor::UnregisterListener(IDescriptorListener* in_listener)
{
    Support::CriticalSectionLock lock(m_ownLock);
    m_listeners.erase(in_listener);
}

bool ExplicitAppDescriptor::HasListener(IDescriptorListener* in_listener) const
{
    Support::CriticalSectionLock lock(m_ownLock);
    return 0 != m_listeners.count(in_listener);
}

} // namespace ODBC
} // namespace Tavro
