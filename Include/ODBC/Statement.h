// The object behind an ODBC statement handle. It owns what a statement keeps
// between calls: its data-store statement, attribute store, diagnostics,
// four descriptors, the current state of the statement state machine, the
// query manager of the current query and the data engine, and its cursor
// name.
//
// Every statement function runs one entry frame around the operation of the
// same name on the current state: the statement lock (and, for some
// functions, the connection's lock first), the cancel marks, the entry trace
// and log lines, diagnostics cleared, the state's answer installed, every
// failure turned into a record and SQL_ERROR. SQLCancel alone stays outside
// the frame: it may come from another thread and takes only the cancel lock.
#pragma once

#include "ODBC/CatalogFunctionId.h"
#include "ODBC/CatalogFunctionUtilities.h"
#include "ODBC/DiagManager.h"
#include "ODBC/IDescriptorListener.h"
#include "ODBC/ODBCTaskContainer.h"
#include "ODBC/StatementLock.h"
#include "ODBC/StatementStateRoom.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/IMessageSource.h"
#include "Support/SharedObject.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
class SqlCTypeMetadata;
class SqlTypeMetadata;
} // namespace Support

namespace DSI {
class IDataEngine;
class IStatement;
} // namespace DSI

namespace ODBC {

class AppDescriptor;
class Connection;
class Descriptor;
class ImplParamDescriptor;
class ImplRowDescriptor;
class ImplicitAppDescriptor;
class QueryManager;
class StatementAttributes;
class StatementState;
struct TransitionResult;

class Statement : public IDescriptorListener, public ODBCTaskContainer, public ICatalogFunctionContext
{
public:
    /// A statement of the connection under the handle its caller drew: makes
    /// the data-store statement, the attribute store and the four
    /// descriptors (their handles registered), names the cursor after the
    /// handle, starts in S1 and takes the connection's asynchronous mode.
    /// Registers itself nowhere.
    Statement(void* in_handle, Connection* in_connection);

    /// Removes a task still held, leaves data at execution and the explicit
    /// descriptors in use, then gives back its own handle (which it owns from
    /// construction on, registered or not) and its descriptors'.
    ~Statement() override;

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // What the states, the query layer and the connection read.
    void* GetHandle() const { return m_handle; }
    Connection* GetParentConnection() const { return m_parentConnection; }
    DSI::IStatement* GetDSIStatement() const { return m_dsiStatement.Get(); }
    DiagManager& GetDiagManager() { return m_diagMgr; }
    Support::ILogger* GetLog() const { return m_log; }
    StatementAttributes* GetAttributes() const { return m_attributes.Get(); }

    /// The statement lock, which its own four descriptors share.
    StatementLock& GetCriticalSection() { return m_criticalSection; }

    /// The cancel lock: SQLCancel holds it while it reaches the query
    /// manager, so whatever SQLCancel reads is replaced only under it.
    Support::CriticalSection& GetCancelCriticalSection() { return m_cancelCriticalSection; }

    // Descriptors: the implicit four, and the application descriptors in use
    // (the implicit ones or explicit ones of the connection; never null).
    ImplParamDescriptor* GetIPD() const { return m_IPD.Get(); }
    ImplRowDescriptor* GetIRD() const { return m_IRD.Get(); }
    ImplicitAppDescriptor* GetImplicitAPD() const { return m_implicitAPD.Get(); }
    ImplicitAppDescriptor* GetImplicitARD() const { return m_implicitARD.Get(); }
    AppDescriptor* GetARD() const { return m_ARD; }
    AppDescriptor* GetAPD() const { return m_APD; }

    /// Makes the descriptor the ARD (APD) in use: the statement listens to
    /// an explicit one for as long as it uses it in either role.
    void SetARDExplicitDescriptor(AppDescriptor* in_descriptor);
    void SetAPDExplicitDescriptor(AppDescriptor* in_descriptor);
    bool IsOriginalImplicitARD(AppDescriptor* in_descriptor) const;
    bool IsOriginalImplicitAPD(AppDescriptor* in_descriptor) const;

    /// An explicit descriptor in use is being freed: its roles return to the
    /// implicit descriptors. Raises for an implicit descriptor or one not in
    /// use.
    void DropDescriptor(Descriptor* in_descriptor) override;

    /// Whether the current state has an open cursor.
    bool HasCursor();

    /// The current state; callers hold the statement lock.
    const StatementState* GetCurrentState() const { return m_state.Get(); }

    /// The data engine, made by the first prepare or catalog function.
    DSI::IDataEngine* GetDataEngine() const { return m_dataEngine.Get(); }

    /// Where the statement's states live.
    StatementStateRoom& GetStateRoom() { return m_stateRoom; }
    void SetDataEngine(Support::AutoPtr<DSI::IDataEngine> in_dataEngine);

    QueryManager* GetQueryManager() const { return m_queryManager.Get(); }

    /// Takes the manager over (null allowed), deleting the one held; null
    /// also deletes the data engine.
    void ReplaceQueryManager(QueryManager* in_queryManager);

    const Support::tavro_wstring& GetCursorName() const { return m_cursorName; }

    /// Names beginning with "SQL_CUR" or "SQLCUR" are reserved (34000).
    /// Callers check length and uniqueness first
    /// (Connection::SetCursorNameForStatement).
    void SetCursorName(const Support::tavro_wstring& in_name);

    void SetPreparedBySQLPrepare(bool in_isPrepared) { m_isPreparedBySQLPrepare = in_isPrepared; }
    bool GetPreparedBySQLPrepare() const { return m_isPreparedBySQLPrepare; }

    /// The cursor-shaping attributes, which prepared and later states refuse
    /// to change.
    static bool IsSpecialAttrToSetOnStmt(int32_t in_attribute);

    /// Whether values pushed with SQLPutData for a parameter of this SQL type
    /// bound with this C type go through the ODBC layer's own conversion:
    /// all but character or binary data bound as character or binary data.
    static bool ShouldQENHandlePushedParams(const Support::SqlTypeMetadata& in_sqlType,
                                            const Support::SqlCTypeMetadata& in_cType);

    /// The task container's asynchronous switch, set under its lock.
    void SetAsyncExecution(bool in_isEnabled);

    // The statement functions. Wide text is in the driver manager's wide
    // encoding (2-byte code units under unixODBC, 4-byte under iODBC).
    int16_t SQLBindCol(uint16_t in_column, int16_t in_targetType, void* in_target, int64_t in_bufferLength,
                       int64_t* in_indicator);
    int16_t SQLBindParameter(uint16_t in_number, int16_t in_ioType, int16_t in_valueType, int16_t in_parameterType,
                             uint64_t in_columnSize, int16_t in_decimalDigits, void* in_value, int64_t in_bufferLength,
                             int64_t* in_indicator);
    int16_t SQLCloseCursor();
    int16_t SQLColAttributeW(uint16_t in_column, uint16_t in_field, void* out_characterAttribute,
                             int16_t in_bufferLength, int16_t* out_stringLength, int64_t* out_numericAttribute);
    int16_t SQLDescribeColW(uint16_t in_column, void* out_name, int16_t in_bufferLength, int16_t* out_nameLength,
                            int16_t* out_dataType, uint64_t* out_columnSize, int16_t* out_decimalDigits,
                            int16_t* out_nullable);
    int16_t SQLDescribeParam(uint16_t in_number, int16_t* out_dataType, uint64_t* out_parameterSize,
                             int16_t* out_decimalDigits, int16_t* out_nullable);
    /// The connection's transaction ended (SQL_COMMIT or SQL_ROLLBACK).
    int16_t EndTransaction(int16_t in_completionType, bool in_keepExecutedState);
    int16_t SQLExecDirectW(void* in_text, int32_t in_length);
    int16_t SQLExecute();
    int16_t SQLExtendedFetch(uint16_t in_orientation, int64_t in_offset, uint64_t* out_rowCount,
                             uint16_t* out_rowStatus);
    int16_t SQLFetch();
    int16_t SQLFetchScroll(int16_t in_orientation, int64_t in_offset);
    int16_t SQLFreeStmt(uint16_t in_option);
    int16_t SQLGetCursorNameW(void* out_name, int16_t in_bufferLength, int16_t* out_nameLength);
    int16_t SQLGetData(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                       int64_t* out_indicator);
    int16_t SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength, int32_t* out_stringLength);
    int16_t SQLMoreResults();
    int16_t SQLNumParams(int16_t* out_count);
    int16_t SQLNumResultCols(int16_t* out_count);
    int16_t SQLParamData(void** out_value);
    int16_t SQLPrepareW(void* in_text, int32_t in_length);
    int16_t SQLPutData(void* in_data, int64_t in_length);
    int16_t SQLRowCount(int64_t* out_rowCount);
    int16_t SQLSetCursorNameW(void* in_name, int16_t in_length);
    int16_t SQLSetPos(uint64_t in_row, uint16_t in_operation, uint16_t in_lockType);
    int16_t SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length);
    int16_t ExecuteCatalogFunction(CatalogFunctionId in_function, const std::vector<Support::Variant>& in_arguments);

    /// SQLFetch, SQLFetchScroll and SQLGetData on an idle statement, from the
    /// export before any admission (see TryRunIdle): false, with nothing
    /// done, when the statement is not idle, and the export takes the
    /// ordinary road.
    bool TrySQLFetchIdle(int16_t& out_result);
    bool TrySQLFetchScrollIdle(int16_t in_orientation, int64_t in_offset, int16_t& out_result);
    bool TrySQLGetDataIdle(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                           int64_t* out_indicator, int16_t& out_result);

    /// SQLFetch and SQLFetchScroll on an idle statement from an export that
    /// holds no floating-point guard: the call takes one itself unless the
    /// fetch is floating-point free (see IsFetchFloatingPointFree) and
    /// nothing is traced or logged. False, with nothing done, as above.
    bool TrySQLFetchIdleGuardingAsNeeded(int16_t& out_result);
    bool TrySQLFetchScrollIdleGuardingAsNeeded(int16_t in_orientation, int64_t in_offset, int16_t& out_result);

    /// Whether a fetch of the current result with the current bindings does
    /// no floating-point arithmetic: the last guarded fetch on the idle road
    /// went row by row through conversions and a result that declare it,
    /// into the statement's own ARD, and the statement lock has not been
    /// taken by any other call since (a binding, attribute or descriptor
    /// change takes it) nor the state changed. Asked under the lock.
    bool IsFetchFloatingPointFree() const { return m_floatingPointFreeFetchAt == m_criticalSection.GetEntryCount(); }

    /// From any thread: signals a cancelable function running on the
    /// statement, or lets the state act when none runs.
    int16_t SQLCancel();

    /// Installs the state, taking it over; null changes nothing. Tells the
    /// connection when a cursor opens or closes and when data at execution
    /// begins or ends.
    void TransitionState(StatementState* in_nextState);

    /// Read without a lock; asked from inside SQLCancel, where it stays
    /// fixed for the whole call.
    bool IsInCancelableFunction() const { return 0 != (SharedWord().load() & MARK_RUNNING); }

    /// Whether the state layer under the running frame skips its entrance
    /// lines: the frame decided once that neither the trace nor the log
    /// would take them. False outside a frame, where each line asks the
    /// trace and the log itself.
    bool IsEntryQuiet() const { return ENTRY_QUIET == m_entryLogging.load(std::memory_order_relaxed); }

    /// Raises HY008 "OperationCanceled" when a cancel arrived during the
    /// running cancelable function; the mark stays until the next entry.
    void CheckAndThrowCanceledOperation();

    /// Inside a catch block: posts the exception in flight on the statement,
    /// traces and logs it (namespace "Tavro::ODBC", the class and function
    /// given); nothing escapes. Returns SQL_ERROR.
    int16_t ReportCurrentException(const char* in_className, const char* in_function) noexcept;
    /// Whether the failure is a call's sequence error on a cursor that an
    /// idle SQLCancel closed: that call is the function the cancel
    /// interrupted, and answers HY008 (once).
    bool IsCallOnCursorClosedByCancel(const Support::ErrorException& in_error);

    void OnTaskStarted() override;
    void OnTaskFinished() override;

    // ICatalogFunctionContext.
    const Support::AttributeData* GetInfo(uint16_t in_infoType) const override;
    bool HasSchemaSupport() const override;
    uint64_t GetStatementAttribute(int32_t in_attribute) const override;
    Support::tavro_wstring GetDriverFilterForNullCatalog(DSI::DSIMetadataTableID in_tableId) const override;

private:
    friend class NonCancelableStatementSection;

    /// How a statement function runs its frame.
    struct FrameSpec
    {
        /// For the trace line and the reports.
        const char* m_function;
        /// For the log's entrance line.
        const char* m_entranceName;
        bool m_isCancelable;
        bool m_takesConnectionLock;
        /// Step messages, or null: before the connection lock, after the
        /// cancel marks (cancelable frames), at exit.
        const char* m_getLockStep;
        const char* m_cancelableStep;
        const char* m_freeLockStep;
    };

    static const FrameSpec& Frame(int in_function);

    /// Runs the call in the function's frame; the call returns a code, 0
    /// where the state gives none.
    template <class Call>
    int16_t RunInFrame(const FrameSpec& in_frame, Call&& in_call);

    template <class Call>
    int16_t RunGuarded(const FrameSpec& in_frame, Call& in_call, bool in_isKnownSilent = false) noexcept;
    // The statement's query time-out in seconds (SQL_ATTR_QUERY_TIMEOUT),
    // which bounds the driver's own work in each cancelable call.
    uint64_t CallQueryTimeOut();

    /// SQLGetData's work inside its frame: a column whose data was all
    /// returned answers SQL_NO_DATA without a record.
    int16_t GetDataInFrame(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                           int64_t* out_indicator);

    /// Installs the next state of a transition result and returns its code.
    int16_t Apply(TransitionResult&& in_result);
    int16_t Apply(Support::AutoPtr<StatementState>&& in_nextState);

    /// The cancel marks of a cancelable function: a compare-and-swap when
    /// nothing is pending and no section is open, the locked way otherwise.
    void EnterCancelableFunction()
    {
        std::atomic<uint64_t>& word = SharedWord();
        uint64_t seen = word.load();
        while (0 == (seen & CANCEL_MARKS))
        {
            if (word.compare_exchange_weak(seen, seen | MARK_RUNNING))
            {
                return;
            }
        }
        EnterCancelableFunctionAgainstSection();
    }

    void LeaveCancelableFunction()
    {
        std::atomic<uint64_t>& word = SharedWord();
        uint64_t seen = word.load();
        while (MARK_RUNNING == (seen & CANCEL_MARKS))
        {
            if (word.compare_exchange_weak(seen, seen & ~MARK_RUNNING))
            {
                return;
            }
        }
        LeaveCancelableFunctionAgainstSection();
    }

    void EnterCancelableFunctionAgainstSection();
    void LeaveCancelableFunctionAgainstSection();

    /// Decides once per frame whether its entrance lines are written, and
    /// whether the state layer may skip its own.
    bool DecideEntryLogging();

    /// What the running frame decided of the entrance lines.
    static constexpr uint8_t ENTRY_UNDECIDED = 0;
    static constexpr uint8_t ENTRY_QUIET = 1;
    static constexpr uint8_t ENTRY_LOGGED = 2;

    /// The cancel marks, in the owner's half of the task container's word:
    /// a cancelable function runs, a cancel arrived; above them, how many
    /// sections that read or change the marks hold the cancel lock (below
    /// the statement lock's bits, which are not marks). A
    /// cancelable function's entry and exit change the marks without the
    /// lock only while no such section is open, so the marks a section reads
    /// stay as it read them until it ends.
    static constexpr uint64_t MARK_RUNNING = uint64_t(1) << OWNER_SHIFT;
    static constexpr uint64_t MARK_CANCELED = uint64_t(2) << OWNER_SHIFT;
    static constexpr uint64_t MARKS_SECTION = uint64_t(4) << OWNER_SHIFT;
    static constexpr uint64_t CANCEL_MARKS = OWNER_PART & ~StatementLock::LOCK_PART;

    /// The road of a fetch function on an idle statement, taken by the
    /// export before any admission: one compare-and-swap takes the
    /// statement lock, admits the call and marks it cancelable, and one
    /// ends it, clears the mark and gives the lock back. The mark covers the same stretch as on the ordinary road
    /// (inside the statement lock, around the guarded call), so a SQLCancel
    /// from another thread meets the call as it would there. False, with
    /// nothing done, when the lock is held or the word is not clear.
    template <class Call>
    bool TryRunIdle(const FrameSpec& in_frame, Call&& in_call, int16_t& out_result);

    /// Who guards the floating-point environment of an idle-road call.
    enum class IdleGuard
    {
        /// The export's guard is held already.
        CALLER,
        /// The call takes the guard unless the fetch is floating-point free
        /// and quiet, and learns the answer for the next fetch.
        AS_NEEDED
    };

    /// TryRunIdle, with the floating-point guard as asked.
    template <class Call>
    bool TryRunIdleGuarded(const FrameSpec& in_frame, IdleGuard in_guard, Call&& in_call, int16_t& out_result);

    /// The admitted call under the guard as asked (the statement lock held).
    template <class Call>
    int16_t RunIdleCall(const FrameSpec& in_frame, IdleGuard in_guard, Call& in_call);

    /// Neither the trace nor the statement's log writes anything: a line
    /// written formats times, which is floating-point work.
    bool IsSilent() const noexcept;

    /// After a fetch on the idle road: records whether the next fetch is
    /// floating-point free (see IsFetchFloatingPointFree).
    void NoteFetchFloatingPoint();

    /// The answer to IsFetchFloatingPointFree: the statement lock's entry
    /// count at which the fetch was found floating-point free, or a value
    /// the count never reaches.
    static constexpr uint64_t FETCH_MAY_USE_FLOATING_POINT = UINT64_MAX;

    /// The cancel lock, counted as a section that reads or changes the marks.
    class CancelMarksSection
    {
    public:
        explicit CancelMarksSection(Statement& in_statement);
        ~CancelMarksSection();

        CancelMarksSection(const CancelMarksSection&) = delete;
        CancelMarksSection& operator=(const CancelMarksSection&) = delete;

        uint64_t Marks() const { return m_statement.SharedWord().load() & CANCEL_MARKS; }
        void Set(uint64_t in_marks) { m_statement.SharedWord().fetch_or(in_marks); }
        void Clear(uint64_t in_marks) { m_statement.SharedWord().fetch_and(~in_marks); }

    private:
        Statement& m_statement;
    };

    /// Writes the attribute or field line of SQLGetStmtAttr, SQLSetStmtAttr
    /// and SQLColAttribute.
    template <class TValue>
    void LogAttribute(const char* in_function, const char* in_format, const char* in_name, TValue in_value) const;

    void InitializeDescriptors();
    void Initialize();
    void SetExplicitDescriptor(AppDescriptor*& io_role, AppDescriptor* in_descriptor);

    void* m_handle;
    // Keeps the diagnostics' message source alive for the statement's life.
    Support::SharedPtr<Support::IMessageSource> m_messageSource;
    // Before the state: the state gives its room back when it goes.
    StatementStateRoom m_stateRoom;
    Support::AutoPtr<StatementState> m_state;
    Support::AutoPtr<DSI::IStatement> m_dsiStatement;
    Connection* m_parentConnection;
    Support::AutoPtr<StatementAttributes> m_attributes;
    DiagManager m_diagMgr;
    Support::ILogger* m_log;
    Support::AutoPtr<ImplParamDescriptor> m_IPD;
    Support::AutoPtr<ImplRowDescriptor> m_IRD;
    Support::AutoPtr<ImplicitAppDescriptor> m_implicitAPD;
    Support::AutoPtr<ImplicitAppDescriptor> m_implicitARD;
    AppDescriptor* m_ARD;
    AppDescriptor* m_APD;
    StatementLock m_criticalSection;
    Support::CriticalSection m_cancelCriticalSection;
    // Set while SQLCloseCursor or SQLFreeStmt(SQL_CLOSE) closes the cursor:
    // SQLCancel, which cannot take the cancel lock the close holds, ends the
    // close's wait on the server instead.
    std::atomic<bool> m_isClosingCursor{false};
    // An SQLCancel with no function running closed the cursor, as the driver
    // manager does on its side; a fetch it passed on just before meets no
    // cursor. Cleared by the next change of state.
    std::atomic<bool> m_isCursorClosedByCancel{false};
    // Written by the frame under the statement lock; SQLCancel's state call
    // may read it from another thread.
    std::atomic<uint8_t> m_entryLogging;
    // Written and read under the statement lock.
    uint64_t m_floatingPointFreeFetchAt;
    Support::tavro_wstring m_cursorName;
    bool m_isPreparedBySQLPrepare;
    Support::AutoPtr<DSI::IDataEngine> m_dataEngine;
    Support::AutoPtr<QueryManager> m_queryManager;
};

/// The section of a statement function that SQLCancel cannot interrupt: the
/// cancel lock is held from construction to destruction, a pending cancel
/// cleared first.
class NonCancelableStatementSection
{
public:
    explicit NonCancelableStatementSection(Statement& in_statement);
    ~NonCancelableStatementSection();

    NonCancelableStatementSection(const NonCancelableStatementSection&) = delete;
    NonCancelableStatementSection& operator=(const NonCancelableStatementSection&) = delete;

private:
    Statement::CancelMarksSection m_section;
};

} // namespace ODBC
} // namespace Tavro
