// The base of S5, S6 and S7: a cursor is open over a result set.
#pragma once

#include "ODBC/StatementState.h"

namespace Tavro {
namespace ODBC {

class QueryManager;

class StatementStateCursor : public StatementState
{
public:
    Support::AutoPtr<StatementState> SQLCancel() override;
    Support::AutoPtr<StatementState> SQLCloseCursor() override;
    TransitionResult SQLColAttributeW(uint16_t in_column, uint16_t in_field, void* out_characterAttribute,
                                      int16_t in_bufferLength, int16_t* out_stringLength,
                                      int64_t* out_numericAttribute) override;
    void SQLDescribeParam(uint16_t in_number, int16_t* out_dataType, uint64_t* out_parameterSize,
                          int16_t* out_decimalDigits, int16_t* out_nullable) override;
    TransitionResult EndTransaction(int16_t in_completionType, bool in_keepExecutedState) override;
    TransitionResult SQLExecDirectW(void* in_text, int32_t in_length) override;
    TransitionResult SQLExecute() override;
    Support::AutoPtr<StatementState> SQLFreeStmt(uint16_t in_option) override;
    TransitionResult SQLGetData(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                                int64_t* out_indicator) override;
    void SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                         int32_t* out_stringLength) override;
    TransitionResult SQLMoreResults() override;
    TransitionResult SQLPrepareW(void* in_text, int32_t in_length) override;
    void SQLSetCursorNameW(void* in_name, int16_t in_length) override;
    TransitionResult SQLSetPos(uint64_t in_row, uint16_t in_operation, uint16_t in_lockType) override;
    void SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length) override;
    bool HasCursor() const override;
    TransitionResult ExecuteCatalogFunction(CatalogFunctionId in_function,
                                            const std::vector<Support::Variant>& in_arguments) override;

protected:
    explicit StatementStateCursor(Statement* in_statement);

    /// Closes the cursor: S3 for a statement prepared by SQLPrepare, else S1
    /// with the query manager released. Saved attributes are put back.
    StatementState* CloseCursorState();

    /// The fetch behind SQLFetch and SQLFetchScroll, and the ODBC 2 fetch
    /// behind SQLExtendedFetch; their code.
    int16_t DoFetchScroll(int16_t in_orientation, int64_t in_offset);
    int16_t DoExtendedFetch(uint16_t in_orientation, int64_t in_offset, uint64_t* out_rowCount,
                            uint16_t* out_rowStatus);

    /// The statement's query manager; "InvalidQueryMgr" without one.
    QueryManager& RequireQueryManager() const;

    /// The query manager's cursor goes, the row descriptor emptied with it.
    void CloseQueryCursor();

    /// A fetch code of S5, S6 and S7 must be one of SQL_SUCCESS,
    /// SQL_SUCCESS_WITH_INFO, SQL_NO_DATA and SQL_ERROR.
    static int16_t CheckFetchResult(int16_t in_returnCode);

    /// The cursor stands on a fetched rowset that SQLGetData may read.
    bool m_canGetData;
};

} // namespace ODBC
} // namespace Tavro
