// An application descriptor: the ARD and APD a statement makes for itself,
// and the base of those the application allocates (ExplicitAppDescriptor).
#pragma once

#include "ODBC/Descriptor.h"

namespace Tavro {
namespace ODBC {

class AppDescriptor : public Descriptor
{
public:
    AppDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                  Support::ILogger* in_log, Connection* in_connection)
        : Descriptor(in_handle, APPLICATION_HANDLE, in_messageSource, in_log, in_connection)
    {
    }
};

} // namespace ODBC
} // namespace Tavro
