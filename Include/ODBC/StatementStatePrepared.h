// The base of S2 and S3: a statement prepared by SQLPrepare. Entering it
// sets the prepared-by-SQLPrepare mark.
#pragma once

#include "ODBC/StatementState.h"

namespace Tavro {
namespace ODBC {

class StatementStatePrepared : public StatementState
{
public:
    void SQLDescribeParam(uint16_t in_number, int16_t* out_dataType, uint64_t* out_parameterSize,
                          int16_t* out_decimalDigits, int16_t* out_nullable) override;
    TransitionResult EndTransaction(int16_t in_completionType, bool in_keepExecutedState) override;
    TransitionResult SQLExecDirectW(void* in_text, int32_t in_length) override;
    TransitionResult SQLFetch() override;
    TransitionResult SQLFetchScroll(int16_t in_orientation, int64_t in_offset) override;
    TransitionResult SQLGetData(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                                int64_t* out_indicator) override;
    void SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                         int32_t* out_stringLength) override;
    TransitionResult SQLMoreResults() override;
    TransitionResult SQLPrepareW(void* in_text, int32_t in_length) override;
    void SQLRowCount(int64_t* out_rowCount) override;
    TransitionResult SQLSetPos(uint64_t in_row, uint16_t in_operation, uint16_t in_lockType) override;
    void SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length) override;
    TransitionResult ExecuteCatalogFunction(CatalogFunctionId in_function,
                                            const std::vector<Support::Variant>& in_arguments) override;

protected:
    explicit StatementStatePrepared(Statement* in_statement);

    /// SQLExecute of a prepared statement: runs the execute step and moves
    /// by its code; in_expectsResultSet: the prepare reported result columns.
    TransitionResult ExecutePrepared(bool in_expectsResultSet);
};

} // namespace ODBC
} // namespace Tavro
