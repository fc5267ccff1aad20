// S6: the cursor was positioned by SQLFetch or SQLFetchScroll.
#pragma once

#include "ODBC/StatementStateCursor.h"

namespace Tavro {
namespace ODBC {

class StatementState6 : public StatementStateCursor
{
public:
    explicit StatementState6(Statement* in_statement);

    TransitionResult SQLFetch() override;
    TransitionResult SQLFetchScroll(int16_t in_orientation, int64_t in_offset) override;
};

} // namespace ODBC
} // namespace Tavro
