// The implementation row descriptor (IRD) of a statement: the columns of
// its current result. It shares the statement's lock and lives as long as
// the statement.
#pragma once

#include "ODBC/Descriptor.h"

namespace Tavro {
namespace ODBC {

class Statement;

class ImplRowDescriptor : public Descriptor
{
public:
    ImplRowDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                      Support::ILogger* in_log, Statement* in_statement);

    Statement* GetStatement() const { return m_statement; }

private:
    Statement* m_statement;
};

} // namespace ODBC
} // namespace Tavro
