#include "ODBC/ImplRowDescriptor.h"

#include "ODBC/Statement.h"

namespace Tavro {
namespace ODBC {

ImplRowDescriptor::ImplRowDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                                     Support::ILogger* in_log, Statement* in_statement)
    : Descriptor(in_handle, IMPLEMENTATION_HANDLE, in_messageSource, in_log, in_statement->GetCriticalSection(),
                 in_statement->GetParentConnection()),
      m_statement(in_statement)
{
}

} // namespace ODBC
} // namespace Tavro
