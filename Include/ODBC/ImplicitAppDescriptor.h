// The ARD or APD a statement makes for itself: it shares the statement's
// lock and lives as long as the statement.
#pragma once

#include "ODBC/AppDescriptor.h"

namespace Tavro {
namespace ODBC {

class Statement;

class ImplicitAppDescriptor : public AppDescriptor
{
public:
    /// in_isRowDescriptor: the ARD, whose record 0 is the bookmark column;
    /// false for the APD.
    ImplicitAppDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                          Support::ILogger* in_log, bool in_isRowDescriptor, Statement* in_statement);

    bool IsRowDescriptor() const { return m_isRowDescriptor; }

private:
    bool m_isRowDescriptor;
};

} // namespace ODBC
} // namespace Tavro
