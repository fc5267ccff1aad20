// S5: a result set is current and its cursor made; nothing fetched yet.
#pragma once

#include "ODBC/StatementStateCursor.h"

namespace Tavro {
namespace ODBC {

class StatementState5 : public StatementStateCursor
{
public:
    /// Needs a current result in the statement's query manager.
    explicit StatementState5(Statement* in_statement);

    TransitionResult SQLExtendedFetch(uint16_t in_orientation, int64_t in_offset, uint64_t* out_rowCount,
                                      uint16_t* out_rowStatus) override;
    TransitionResult SQLFetch() override;
    TransitionResult SQLFetchScroll(int16_t in_orientation, int64_t in_offset) override;
    TransitionResult SQLGetData(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                                int64_t* out_indicator) override;
    void SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                         int32_t* out_stringLength) override;
    TransitionResult SQLSetPos(uint64_t in_row, uint16_t in_operation, uint16_t in_lockType) override;
};

} // namespace ODBC
} // namespace Tavro
