// The base of S1: a statement with nothing prepared. Entering it gives up
// whatever was prepared or executed.
#pragma once

#include "ODBC/StatementState.h"

namespace Tavro {
namespace ODBC {

class StatementStateAllocated : public StatementState
{
public:
    TransitionResult SQLColAttributeW(uint16_t in_column, uint16_t in_field, void* out_characterAttribute,
                                      int16_t in_bufferLength, int16_t* out_stringLength,
                                      int64_t* out_numericAttribute) override;
    void SQLDescribeColW(uint16_t in_column, void* out_name, int16_t in_bufferLength, int16_t* out_nameLength,
                         int16_t* out_dataType, uint64_t* out_columnSize, int16_t* out_decimalDigits,
                         int16_t* out_nullable) override;
    TransitionResult EndTransaction(int16_t in_completionType, bool in_keepExecutedState) override;
    TransitionResult SQLExecDirectW(void* in_text, int32_t in_length) override;
    TransitionResult SQLExecute() override;
    TransitionResult SQLFetch() override;
    TransitionResult SQLFetchScroll(int16_t in_orientation, int64_t in_offset) override;
    TransitionResult SQLGetData(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                                int64_t* out_indicator) override;
    void SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                         int32_t* out_stringLength) override;
    TransitionResult SQLMoreResults() override;
    void SQLNumParams(int16_t* out_count) override;
    void SQLNumResultCols(int16_t* out_count) override;
    void SQLRowCount(int64_t* out_rowCount) override;
    TransitionResult SQLSetPos(uint64_t in_row, uint16_t in_operation, uint16_t in_lockType) override;
    TransitionResult ExecuteCatalogFunction(CatalogFunctionId in_function,
                                            const std::vector<Support::Variant>& in_arguments) override;

protected:
    /// Clears the prepared-by-SQLPrepare mark and releases the statement's
    /// query manager (and with it the data engine).
    explicit StatementStateAllocated(Statement* in_statement);
};

} // namespace ODBC
} // namespace Tavro
