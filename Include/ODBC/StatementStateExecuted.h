// The base of S4: executed, no cursor open.
#pragma once

#include "ODBC/StatementState.h"

namespace Tavro {
namespace ODBC {

class StatementStateExecuted : public StatementState
{
public:
    TransitionResult SQLColAttributeW(uint16_t in_column, uint16_t in_field, void* out_characterAttribute,
                                      int16_t in_bufferLength, int16_t* out_stringLength,
                                      int64_t* out_numericAttribute) override;
    void SQLDescribeColW(uint16_t in_column, void* out_name, int16_t in_bufferLength, int16_t* out_nameLength,
                         int16_t* out_dataType, uint64_t* out_columnSize, int16_t* out_decimalDigits,
                         int16_t* out_nullable) override;
    void SQLDescribeParam(uint16_t in_number, int16_t* out_dataType, uint64_t* out_parameterSize,
                          int16_t* out_decimalDigits, int16_t* out_nullable) override;
    TransitionResult EndTransaction(int16_t in_completionType, bool in_keepExecutedState) override;
    Support::AutoPtr<StatementState> SQLFreeStmt(uint16_t in_option) override;
    TransitionResult SQLGetData(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                                int64_t* out_indicator) override;
    void SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                         int32_t* out_stringLength) override;
    TransitionResult SQLMoreResults() override;
    void SQLSetCursorNameW(void* in_name, int16_t in_length) override;
    TransitionResult SQLSetPos(uint64_t in_row, uint16_t in_operation, uint16_t in_lockType) override;
    void SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length) override;
    TransitionResult ExecuteCatalogFunction(CatalogFunctionId in_function,
                                            const std::vector<Support::Variant>& in_arguments) override;

protected:
    explicit StatementStateExecuted(Statement* in_statement);
};

} // namespace ODBC
} // namespace Tavro
