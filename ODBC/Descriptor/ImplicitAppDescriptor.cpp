/*
 * Builds the application descriptor that belongs to a statement, giving it the statement's
 * critical section and parent connection; in_statement is dereferenced at once and must not be
 * null.
 */
#include "ODBC/ImplicitAppDescriptor.h"

#include "ODBC/Statement.h"

namespace Tavro {
namespace ODBC {

ImplicitAppDescriptor::ImplicitAppDescriptor(void* in_handle,
                                             Support::SharedPtr<Support::IMessageSource> in_messageSource,
                                             Support::ILogger* in_log, bool in_hasBookmark, Statement* in_statement)
    : AppDescriptor(in_handle, in_messageSource, in_log, in_statement->GetCriticalSection(),
                    in_statement->GetParentConnection(), in_hasBookmark)
{
}

} // namespace ODBC
} // namespace Tavro
