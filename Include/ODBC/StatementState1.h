// S1: allocated; nothing prepared, or what was prepared or executed has been
// given up. A new statement starts here.
#pragma once

#include "ODBC/StatementStateAllocated.h"

namespace Tavro {
namespace ODBC {

class StatementState1 : public StatementStateAllocated
{
public:
    explicit StatementState1(Statement* in_statement);

    TransitionResult SQLPrepareW(void* in_text, int32_t in_length) override;
};

} // namespace ODBC
} // namespace Tavro
