// The ARD and APD a statement makes for itself: they share the statement's
// lock, so descriptor calls on them exclude the statement's own calls, and
// they live and die with the statement.
#pragma once

#include "ODBC/AppDescriptor.h"

namespace Tavro {
namespace ODBC {

class Statement;

class ImplicitAppDescriptor : public AppDescriptor
{
public:
    /// The ARD has the bookmark flag (record 0 is the bookmark column), the
    /// APD not.
    ImplicitAppDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                          Support::ILogger* in_log, bool in_hasBookmark, Statement* in_statement);
};

} // namespace ODBC
} // namespace Tavro
