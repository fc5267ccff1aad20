// The base of S8, S9 and S10: data at execution. Only SQLParamData,
// SQLPutData, SQLCancel and SQLGetCursorName are taken; how the statement
// entered decides where it goes when the exchange ends.
#pragma once

#include "ODBC/StatementState.h"

namespace Tavro {
namespace ODBC {

class QueryExecutor;

/// How data at execution was entered.
enum NeedDataSource : int32_t
{
    NEED_DATA_SOURCE_EXEC_DIRECT = 0,
    NEED_DATA_SOURCE_EXECUTE = 1,
    NEED_DATA_SOURCE_STATE7 = 2,
    NEED_DATA_SOURCE_STATE5 = 3,
    NEED_DATA_SOURCE_STATE6 = 4
};

class StatementStateNeedData : public StatementState
{
public:
    bool IsNeedDataState() const override;
    void SQLBindCol(uint16_t in_column, int16_t in_targetType, void* in_target, int64_t in_bufferLength,
                    int64_t* in_indicator) override;
    void SQLBindParameter(uint16_t in_number, int16_t in_ioType, int16_t in_valueType, int16_t in_parameterType,
                          uint64_t in_columnSize, int16_t in_decimalDigits, void* in_value, int64_t in_bufferLength,
                          int64_t* in_indicator) override;
    Support::AutoPtr<StatementState> SQLCancel() override;
    Support::AutoPtr<StatementState> SQLCloseCursor() override;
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
    Support::AutoPtr<StatementState> SQLFreeStmt(uint16_t in_option) override;
    TransitionResult SQLGetData(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                                int64_t* out_indicator) override;
    void SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                         int32_t* out_stringLength) override;
    TransitionResult SQLMoreResults() override;
    void SQLNumParams(int16_t* out_count) override;
    void SQLNumResultCols(int16_t* out_count) override;
    TransitionResult SQLPrepareW(void* in_text, int32_t in_length) override;
    void SQLRowCount(int64_t* out_rowCount) override;
    void SQLSetCursorNameW(void* in_name, int16_t in_length) override;
    TransitionResult SQLSetPos(uint64_t in_row, uint16_t in_operation, uint16_t in_lockType) override;
    void SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length) override;
    TransitionResult ExecuteCatalogFunction(CatalogFunctionId in_function,
                                            const std::vector<Support::Variant>& in_arguments) override;

    NeedDataSource GetNeedDataSource() const { return m_needDataSource; }

protected:
    StatementStateNeedData(Statement* in_statement, NeedDataSource in_source);

    /// The state that follows data at execution, by how it was entered.
    StatementState* MakeNewLeaveNeedDataState();

    /// The executor waiting for the data.
    QueryExecutor& GetWaitingExecutor();

    /// Inside a catch block: the failure is reported on the statement, the
    /// waiting execution cancelled, and data at execution left with
    /// SQL_ERROR.
    TransitionResult FailAndLeave(const char* in_className, const char* in_function);

    /// The waiting execution is cancelled and data at execution left with
    /// SQL_ERROR; nothing is posted.
    TransitionResult CancelAndLeave();

    const NeedDataSource m_needDataSource;
};

} // namespace ODBC
} // namespace Tavro
