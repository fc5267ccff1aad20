// An application descriptor: the ARD and APD a statement makes for itself
// (ImplicitAppDescriptor) and those the application allocates
// (ExplicitAppDescriptor).
#pragma once

#include "ODBC/Descriptor.h"

namespace Tavro {
namespace ODBC {

class AppDescriptor : public Descriptor
{
public:
    AppDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                  Support::ILogger* in_log, Support::CriticalSection& in_lock, Connection* in_connection)
        : Descriptor(in_handle, APPLICATION_HANDLE, in_messageSource, in_log, in_lock, in_connection)
    {
    }
};

} // namespace ODBC
} // namespace Tavro
