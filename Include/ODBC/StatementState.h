// The root of the statement's states. Every statement function, once the
// statement's entry frame has taken its locks and cleared the diagnostics,
// calls the operation of the same name on the current state; the operation
// does what the function may do in that state and may hand back the state
// that follows, which the statement installs. Failures are exceptions, never
// return codes.
//
// An operation returns one of three things, fixed per operation: a
// transition result (the next state, none to stay, and a return code), the
// next state alone, or nothing.
#pragma once

#include "ODBC/CatalogFunctionId.h"
#include "Support/AutoPtr.h"
#include "Support/Variant.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class IWarningListener;
class SqlDataTypeUtilities;
} // namespace Support

namespace DSI {
class IDataEngine;
class IResult;
} // namespace DSI

namespace ODBC {

class AppDescriptor;
class Descriptor;
class ImplParamDescriptor;
class ImplRowDescriptor;
class QueryExecutor;
class QueryManager;
class Statement;
class StatementState;

struct TransitionResult
{
    /// Owned; null to stay in the current state.
    Support::AutoPtr<StatementState> m_nextState;
    /// The code the function returns; SQL_SUCCESS becomes
    /// SQL_SUCCESS_WITH_INFO when a warning was posted.
    int16_t m_returnCode;
};

class StatementState
{
public:
    /// A state is made at every transition: one made for a statement takes
    /// the room the statement keeps for its states.
    static void* operator new(std::size_t in_size, Statement& in_statement);
    static void* operator new(std::size_t in_size);
    static void operator delete(void* in_block) noexcept;
    /// For a constructor that throws.
    static void operator delete(void* in_block, Statement& in_statement) noexcept;

    virtual ~StatementState();

    StatementState(const StatementState&) = delete;
    StatementState& operator=(const StatementState&) = delete;

    /// One of S8 to S10, the data-at-execution states. Default: false.
    virtual bool IsNeedDataState() const;

    /// Binds or unbinds a column in the ARD.
    virtual void SQLBindCol(uint16_t in_column, int16_t in_targetType, void* in_target, int64_t in_bufferLength,
                            int64_t* in_indicator);

    /// Binds a parameter in the APD and the IPD.
    virtual void SQLBindParameter(uint16_t in_number, int16_t in_ioType, int16_t in_valueType, int16_t in_parameterType,
                                  uint64_t in_columnSize, int16_t in_decimalDigits, void* in_value,
                                  int64_t in_bufferLength, int64_t* in_indicator);

    /// Signals a function running on another thread; otherwise nothing.
    /// Default: stays.
    virtual Support::AutoPtr<StatementState> SQLCancel();

    /// Default: 24000, no cursor to close.
    virtual Support::AutoPtr<StatementState> SQLCloseCursor();

    virtual TransitionResult SQLColAttributeW(uint16_t in_column, uint16_t in_field, void* out_characterAttribute,
                                              int16_t in_bufferLength, int16_t* out_stringLength,
                                              int64_t* out_numericAttribute) = 0;

    /// Describes a column of the IRD. The name buffer holds wide text of the
    /// driver manager's encoding.
    virtual void SQLDescribeColW(uint16_t in_column, void* out_name, int16_t in_bufferLength, int16_t* out_nameLength,
                                 int16_t* out_dataType, uint64_t* out_columnSize, int16_t* out_decimalDigits,
                                 int16_t* out_nullable);

    /// Default: HY010.
    virtual void SQLDescribeParam(uint16_t in_number, int16_t* out_dataType, uint64_t* out_parameterSize,
                                  int16_t* out_decimalDigits, int16_t* out_nullable);

    /// The connection's transaction ended (SQL_COMMIT or SQL_ROLLBACK).
    virtual TransitionResult EndTransaction(int16_t in_completionType, bool in_keepExecutedState) = 0;

    virtual TransitionResult SQLExecDirectW(void* in_text, int32_t in_length) = 0;
    virtual TransitionResult SQLExecute() = 0;

    /// Default: HY010.
    virtual TransitionResult SQLExtendedFetch(uint16_t in_orientation, int64_t in_offset, uint64_t* out_rowCount,
                                              uint16_t* out_rowStatus);

    virtual TransitionResult SQLFetch() = 0;
    virtual TransitionResult SQLFetchScroll(int16_t in_orientation, int64_t in_offset) = 0;

    /// SQL_CLOSE does nothing, SQL_UNBIND empties the ARD, SQL_RESET_PARAMS
    /// the APD; any other option HY092. Stays.
    virtual Support::AutoPtr<StatementState> SQLFreeStmt(uint16_t in_option);

    /// The statement's cursor name, cut to the buffer with a warning.
    virtual void SQLGetCursorNameW(void* out_name, int16_t in_bufferLength, int16_t* out_nameLength);

    virtual TransitionResult SQLGetData(uint16_t in_column, int16_t in_targetType, void* out_target,
                                        int64_t in_bufferLength, int64_t* out_indicator) = 0;

    /// The attribute from the statement's attribute store.
    virtual void SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                 int32_t* out_stringLength);

    virtual TransitionResult SQLMoreResults() = 0;

    /// The query manager's parameter count; every state using this default
    /// holds a query manager.
    virtual void SQLNumParams(int16_t* out_count);

    /// The IRD's record count.
    virtual void SQLNumResultCols(int16_t* out_count);

    /// Default: HY010.
    virtual TransitionResult SQLParamData(void** out_value);

    /// The shared prepare step.
    virtual TransitionResult SQLPrepareW(void* in_text, int32_t in_length);

    /// Default: HY010.
    virtual TransitionResult SQLPutData(void* in_data, int64_t in_length);

    /// The current result's row count, -1 when unknown or out of range.
    virtual void SQLRowCount(int64_t* out_rowCount);

    /// Sets the cursor name through the connection, which refuses names in
    /// use on it.
    virtual void SQLSetCursorNameW(void* in_name, int16_t in_length);

    virtual TransitionResult SQLSetPos(uint64_t in_row, uint16_t in_operation, uint16_t in_lockType) = 0;

    /// The attribute through the statement's attribute store.
    virtual void SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length);

    /// One of S5 to S7, with an open cursor. Default: false.
    virtual bool HasCursor() const;

    virtual TransitionResult ExecuteCatalogFunction(CatalogFunctionId in_function,
                                                    const std::vector<Support::Variant>& in_arguments) = 0;

protected:
    /// The size fields of a bound parameter's IPD record, by the class of its
    /// SQL type.
    void SetParameterSize(AppDescriptor& io_apd, ImplParamDescriptor& io_ipd, uint16_t in_number, int16_t in_ioType,
                          int16_t in_parameterType, uint64_t in_columnSize, int16_t in_decimalDigits);

    explicit StatementState(Statement* in_statement);

    /// Inline: the answer of most state functions, every fetch's.
    static TransitionResult Stay(int16_t in_returnCode)
    {
        return TransitionResult{Support::AutoPtr<StatementState>(), in_returnCode};
    }
    static TransitionResult MoveTo(StatementState* in_nextState, int16_t in_returnCode);

    // The shared steps the states run to prepare, execute and run catalog
    // functions, and to describe columns.
    /// HY009 for a null text, HY090 for a length that is neither positive
    /// nor SQL_NTS, 42000 for a NUL with text after it; the length to read
    /// the text by (without the NULs that end it).
    static int32_t CheckQueryText(const void* in_text, int32_t in_length);
    /// A new query manager (the caller's) with the text prepared.
    QueryManager* InternalPrepare(void* in_text, int32_t in_length, bool in_forDirectExecution);
    /// Prepares the text for immediate execution and runs it; a failed
    /// execution leaves no query manager.
    int16_t DoExecDirect(void* in_text, int32_t in_length);
    /// Runs the statement's query manager.
    int16_t DoExecute();
    /// One execution under the APD's and the IPD's locks, then the
    /// bookkeeping of its code.
    int16_t InternalExecute(QueryManager& io_manager);
    /// The IRD and the diagnostics follow the results an execution left.
    void CompleteExecution(QueryManager& in_manager, int16_t in_returnCode);
    /// The statement's data engine, made on first use.
    DSI::IDataEngine& GetOrCreateDataEngine();
    /// "Preparing query: %s", when the driver asks for query texts.
    void LogQueryText(const Support::tavro_wstring& in_text) const;
    void DoExecuteCatalogFunction(CatalogFunctionId in_function, const std::vector<Support::Variant>& in_arguments);
    TransitionResult DoColAttributeAllFields(uint16_t in_column, uint16_t in_field, void* out_characterAttribute,
                                             int16_t in_bufferLength, int16_t* out_stringLength,
                                             int64_t* out_numericAttribute);
    /// The column count alone; any other field HY091.
    TransitionResult DoColAttributeOnlyCount(uint16_t in_field, int16_t* out_stringLength,
                                             int64_t* out_numericAttribute);
    void DoDescribeParam(uint16_t in_number, int16_t* out_dataType, uint64_t* out_parameterSize,
                         int16_t* out_decimalDigits, int16_t* out_nullable);

    /// The interval types with a seconds field, whose precision is their
    /// fractional digits.
    static bool IsIntervalWithSeconds(int16_t in_sqlType);

    /// The data store's rules for SQL types.
    const Support::SqlDataTypeUtilities& GetSqlDataTypeUtilities() const;

    /// Whether SQLDescribeCol and SQLDescribeParam report the precision of
    /// the type as its size (approximate numbers, unless the driver asks for
    /// lengths).
    bool ReportsPrecisionAsSize(int16_t in_conciseType) const;
    /// The size a record of the type reports to SQLDescribeCol and
    /// SQLDescribeParam: the precision of an approximate number (0 when
    /// unknown) unless the driver asks for lengths, else the length.
    void ReadSize(const Descriptor& in_descriptor, Support::IWarningListener* in_listener, uint16_t in_record,
                  int16_t in_conciseType, uint64_t* out_size) const;

    /// The field that answers a numeric column attribute: the display size
    /// for the octet length of an exact number, the precision for the
    /// length of an approximate one.
    int16_t SubstituteColumnAttribute(const ImplRowDescriptor& in_ird, uint16_t in_column, uint16_t in_field,
                                      bool in_hasNumericOutput) const;

    template <class T>
    void ReadNumericAttribute(const ImplRowDescriptor& in_ird, uint16_t in_column, int16_t in_field,
                              int64_t* out_numericAttribute) const;

    /// A string length for a 16-bit output: above 32767 it is cut, with a
    /// trace and log line.
    int32_t CapStringLength(int32_t in_length) const;

    /// Writes the entry trace and log lines of a state operation.
    void LogEntry(const char* in_className, const char* in_function) const;

    /// The statement's query manager holds a current result that is a
    /// result set.
    bool HasResultSet() const;

    /// S3 when the statement's query manager reports result columns from
    /// the prepare, else S2.
    StatementState* MakeNewPreparedState() const;

    /// Direct execution from a state with a query to give up: S5, S4 or S8
    /// by the code; a failure of the execution is reported on the statement
    /// and gives S1 with SQL_ERROR.
    TransitionResult ExecDirectOrGiveUp(const char* in_className, void* in_text, int32_t in_length);

    /// A catalog function from a state with a query to give up: S5; a
    /// failure is reported on the statement and gives S1 with SQL_ERROR.
    TransitionResult CatalogFunctionOrGiveUp(const char* in_className, CatalogFunctionId in_function,
                                             const std::vector<Support::Variant>& in_arguments);

    /// Loads the IRD with the columns of the result (none for null).
    void PopulateIRD(DSI::IResult* in_result);

    /// SQLMoreResults' step through the query manager: null when no result
    /// follows (the diagnostics told), else the next result, already in the
    /// IRD and the diagnostics.
    DSI::IResult* MoveToNextResult();

    /// The connection's cursor behaviour for the completion type
    /// (SQL_CURSOR_COMMIT_BEHAVIOR or SQL_CURSOR_ROLLBACK_BEHAVIOR); any other
    /// completion type HY000 "InvalidTransType".
    uint16_t GetCursorBehaviour(int16_t in_completionType) const;

    /// Ends the process: a code the step cannot return.
    [[noreturn]] static void AbortUnexpectedResult(int16_t in_returnCode);

    /// Inside a catch block: logs and traces the exception in flight; a
    /// failure of that is swallowed.
    void LogCurrentException(const char* in_className, const char* in_function) const noexcept;

    /// Inside a catch block: reports the exception in flight on the
    /// statement (posted, traced, logged) and returns S1 with SQL_ERROR;
    /// entering S1 releases the query manager.
    TransitionResult FailToState1(const char* in_className, const char* in_function);

    Statement* m_statement;
};

/// What makes the cursor state wrong for a call, so that the message says
/// the state as it is.
enum class CursorStateCause
{
    NO_CURSOR,     // "InvalidCursorState"
    CURSOR_OPEN,   // "InvalidCursorStateOpen"
    NO_CURRENT_ROW // "InvalidCursorStateNoRow"
};

/// The refusals the states share: DIAG_FUNC_SQNCE_ERR "FuncSeqErr" (HY010)
/// and DIAG_INVALID_CURSOR_STATE (24000) with the message of its cause.
[[noreturn]] void RaiseFunctionSequenceError();
[[noreturn]] void RaiseInvalidCursorState(CursorStateCause in_cause = CursorStateCause::NO_CURSOR);

} // namespace ODBC
} // namespace Tavro
