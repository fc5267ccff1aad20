// An application descriptor the application allocated on a connection: the
// connection owns it, any statement of that connection may use it as its ARD
// or APD, and those statements listen for it being freed. It has a lock of
// its own, since several statements may share it.
#pragma once

#include "ODBC/AppDescriptor.h"
#include "Support/CriticalSection.h"

#include <set>

namespace Tavro {
namespace ODBC {

class ExplicitAppDescriptor : public AppDescriptor
{
public:
    ExplicitAppDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                          Support::ILogger* in_log, Connection* in_connection);

    bool IsExplicit() const override { return true; }

    /// One entry per listener: registering twice keeps one, removing an
    /// absent one does nothing.
    void RegisterListener(IDescriptorListener* in_listener) override;
    void UnregisterListener(IDescriptorListener* in_listener) override;

    /// Whether the listener is registered.
    bool HasListener(IDescriptorListener* in_listener) const;

private:
    // Constructed after the base, which only keeps a reference to it.
    mutable Support::CriticalSection m_ownLock;
    std::set<IDescriptorListener*> m_listeners;
};

} // namespace ODBC
} // namespace Tavro
