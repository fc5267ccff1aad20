// An application descriptor the application allocated on a connection: the
// connection owns it, and any statement of that connection may use it as its
// ARD or APD.
#pragma once

#include "ODBC/AppDescriptor.h"

namespace Tavro {
namespace ODBC {

class ExplicitAppDescriptor : public AppDescriptor
{
public:
    ExplicitAppDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                          Support::ILogger* in_log, Connection* in_connection)
        : AppDescriptor(in_handle, in_messageSource, in_log, in_connection)
    {
    }

    bool IsExplicit() const override { return true; }
};

} // namespace ODBC
} // namespace Tavro
