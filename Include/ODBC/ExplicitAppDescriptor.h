// An application descriptor the application allocated on a connection: the
// connection owns it, any statement of that connection may use it as its ARD
// or APD, and those statements listen for its end. It has a lock of its own,
// since several statements may use it.
#pragma once

#include "ODBC/AppDescriptor.h"
#include "ODBC/HandleLock.h"

#include <set>

namespace Tavro {
namespace ODBC {

class IDescriptorListener;

class ExplicitAppDescriptor : public AppDescriptor
{
public:
    ExplicitAppDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                          Support::ILogger* in_log, Connection* in_connection);

    /// Tells every statement still using it, each detaching under its own
    /// lock, then waits for a call on the descriptor itself to end.
    ~ExplicitAppDescriptor() override;

    bool IsExplicit() const override { return true; }

    /// A listener is kept once however often it registers.
    void RegisterListener(IDescriptorListener* in_listener) override;
    void UnregisterListener(IDescriptorListener* in_listener) override;

    /// Whether the listener is registered.
    bool HasListener(IDescriptorListener* in_listener) const;

private:
    // Declared before use by the base only through a reference, which the
    // base does not touch while it is built or destroyed.
    mutable MutexHandleLock m_ownLock;
    std::set<IDescriptorListener*> m_listeners;
};

} // namespace ODBC
} // namespace Tavro
