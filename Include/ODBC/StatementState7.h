// S7: the cursor was positioned by SQLExtendedFetch.
#pragma once

#include "ODBC/StatementStateCursor.h"

namespace Tavro {
namespace ODBC {

class StatementState7 : public StatementStateCursor
{
public:
    explicit StatementState7(Statement* in_statement);

    TransitionResult SQLExtendedFetch(uint16_t in_orientation, int64_t in_offset, uint64_t* out_rowCount,
                                      uint16_t* out_rowStatus) override;
    TransitionResult SQLFetch() override;
    TransitionResult SQLFetchScroll(int16_t in_orientation, int64_t in_offset) override;
};

} // namespace ODBC
} // namespace Tavro
