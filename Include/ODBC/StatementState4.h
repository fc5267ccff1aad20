// S4: executed; a row count, no result or SQL_NO_DATA, no cursor.
#pragma once

#include "ODBC/StatementStateExecuted.h"

namespace Tavro {
namespace ODBC {

class StatementState4 : public StatementStateExecuted
{
public:
    explicit StatementState4(Statement* in_statement);

    TransitionResult SQLExecDirectW(void* in_text, int32_t in_length) override;
    TransitionResult SQLExecute() override;
    TransitionResult SQLExtendedFetch(uint16_t in_orientation, int64_t in_offset, uint64_t* out_rowCount,
                                      uint16_t* out_rowStatus) override;
    TransitionResult SQLFetch() override;
    TransitionResult SQLFetchScroll(int16_t in_orientation, int64_t in_offset) override;
    TransitionResult SQLPrepareW(void* in_text, int32_t in_length) override;
};

} // namespace ODBC
} // namespace Tavro
