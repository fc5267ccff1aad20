/*
 * Collects the diagnostic records and the header of an ODBC handle and hands them back field by
 * field. Posting turns exceptions, message keys or ready text into pooled records appended to the
 * current area; reading sorts that area on demand and copies out what is asked for. A thread-local
 * flag picks between two areas, one for the application's calls and one for an asynchronous task,
 * whose content TakeTaskRecords later moves to the application. One critical section guards
 * records and headers, and it must be recursive because locked methods call each other. The area
 * flags and the ODBC version are atomics, so they can be read without it.
 */
#include "ODBC/DiagManager.h"

#include "DSI/ExecutedSQLInfo.h"
#include "DSI/IResult.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/ParameterSets.h"
#include "ODBC/StateUtilities.h"
#include "ODBC/TavroWStringHelper.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DMCharacteristics.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/IMessageSource.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TavroSettingReader.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace Tavro {
namespace ODBC {

using Support::CriticalSectionLock;
using Support::DiagState;
using Support::ErrorException;
using Support::SQLState;
using Support::tavro_wstring;

// PostWarning compares keys with this one to take the cached path, and GetCachedTruncationWarning
// loads the text under it, so both must use the same constant.
const tavro_wstring TRUNCATION_WARNING_KEY(L"StrRightTruncWarn");

namespace {

// Set on a thread while it runs an asynchronous call (TaskRecording). Read
// several times by every call: the initial-exec model reads it at a fixed
// offset from the thread pointer instead of asking the dynamic linker each
// time (one byte of the static TLS space kept for loaded libraries).
thread_local bool t_isRecordingTask __attribute__((tls_model("initial-exec"))) = false;

// Records posted with an explicit SQLSTATE are ranked under these.
constexpr DiagState PLACEHOLDER_WARNING = Support::DIAG_GENERAL_WARNING;
constexpr DiagState PLACEHOLDER_ERROR = Support::DIAG_GENERAL_ERROR;

// unixODBC copies a message it collects for itself into a 512-character
// buffer and fails on a longer one.
constexpr int16_t UNIXODBC_MESSAGE_LIMIT = 512;

// Room for the five SQLSTATE characters and the terminator.
constexpr int16_t SQLSTATE_BUFFER_CHARS = 6;

// The SQL macros are plain int constants; typed as int16_t they match the return type of the two
// SQLGetDiag functions.
constexpr int16_t RETURN_SUCCESS = SQL_SUCCESS;
constexpr int16_t RETURN_SUCCESS_WITH_INFO = SQL_SUCCESS_WITH_INFO;
constexpr int16_t RETURN_ERROR = SQL_ERROR;
constexpr int16_t RETURN_NO_DATA = SQL_NO_DATA;

tavro_wstring AsciiText(const char* in_text)
{
    return tavro_wstring(in_text, -1, Support::ENC_UTF_8);
}

// Copies bytes instead of assigning through a cast pointer, as the application's buffer need not
// be aligned for T. The template argument fixes how much is written: 4 bytes for int32_t, 8 for
// int64_t. A null buffer is skipped.
template <class T>
void WriteNumber(void* out_buffer, T in_value)
{
    if (nullptr != out_buffer)
    {
        std::memcpy(out_buffer, &in_value, sizeof(in_value));
    }
}

// Header fields describe the whole area, so SQLGetDiagFieldW does not check the record number for
// them. An unknown identifier counts as a record field here and is refused later, in GetField.
bool IsHeaderField(int16_t in_diagIdentifier)
{
    switch (in_diagIdentifier)
    {
    case SQL_DIAG_CURSOR_ROW_COUNT:
    case SQL_DIAG_NUMBER:
    case SQL_DIAG_ROW_COUNT:
    case SQL_DIAG_DYNAMIC_FUNCTION:
    case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
        return true;
    default:
        return false;
    }
}

// Being noreturn, this lets the default case in GetField end without a break: control cannot go on
// to the record lookup with an unknown identifier.
[[noreturn]] void ThrowInvalidDiagIdent(int16_t in_diagIdentifier)
{
    const std::vector<tavro_wstring> parameters{
        AsciiText(Support::NumberConverter::ConvertInt16ToString(in_diagIdentifier).c_str())};
    TAVROTHROW(ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, tavro_wstring(L"InvalidDiagIdent"),
                              parameters, -1, -1));
}

// Orders by row ascending, then rank descending, then column ascending. Records of (row 2, rank
// 5), (row 1, rank 1) and (row 1, rank 3) come out as row 1 rank 3, row 1 rank 1, row 2 rank 5. A
// row number of -1 sorts ahead of the real rows. The ranks must be up to date before the sort
// begins.
bool RecordCompare(const DiagRecord* in_left, const DiagRecord* in_right)
{
    if (in_left->GetRowNumber() != in_right->GetRowNumber())
    {
        return in_left->GetRowNumber() < in_right->GetRowNumber();
    }
    if (in_left->GetRank() != in_right->GetRank())
    {
        return in_left->GetRank() > in_right->GetRank();
    }
    // Records of one row and rank by column, so that a rowset converted
    // column by column reports what the same rowset converted row by row
    // does.
    return in_left->GetColumnNumber() < in_right->GetColumnNumber();
}

// Whether unixODBC is collecting this message for itself (while serving
// another function), so that it must be cut to what unixODBC can take.
bool NeedsUnixODBCMessageCut(bool in_lengthsInBytes, int16_t in_bufferLength)
{
    // Lengths in bytes come from SQLGetDiagFieldW, so the cut concerns SQLGetDiagRecW alone. The
    // six-character SQLSTATE buffer falls below the limit and is left as it is. The driver manager
    // is asked about only once its singleton is known to exist.
    if (in_lengthsInBytes || (in_bufferLength < UNIXODBC_MESSAGE_LIMIT) ||
        !Support::SingletonWrapperT<Support::DMCharacteristics>::HasInstance())
    {
        return false;
    }
    const Support::DMCharacteristics& dm = *Support::SingletonWrapperT<Support::DMCharacteristics>::GetInstance();
    return (Support::UNIXODBC_NAME == dm.GetDriverManagerName()) && dm.NeedsDiagMessageTruncWorkaround();
}

} // namespace

// DiagRecordPool ----------------------------------------------------------

DiagManager::DiagRecordPool::~DiagRecordPool()
{
    // The pool deletes just the free records. Those still in an area's list must be released to it
    // first, as the DiagManager destructor does.
    for (DiagRecord* record : m_freeRecords)
    {
        delete record;
    }
}

// Appends a record to the list and returns it; from then on the list holds it, until Release or
// ReleaseAll takes it back. The record may be a used one, so the caller must initialize it.
DiagRecord* DiagManager::DiagRecordPool::Acquire(std::vector<DiagRecord*>& io_records)
{
    // Swapping moves the single free record without a push_back, which could allocate. This is the
    // common round trip of one record posted and then cleared.
    if (io_records.empty() && (1 == m_freeRecords.size()))
    {
        // The list takes the record, the pool keeps the list's storage.
        io_records.swap(m_freeRecords);
        return io_records.back();
    }
    if (!m_freeRecords.empty())
    {
        // Pushed before it is popped: should the list fail to grow, the record is still in the
        // pool and not lost.
        io_records.push_back(m_freeRecords.back());
        m_freeRecords.pop_back();
        return io_records.back();
    }
    // The unique_ptr keeps the new record until the list has taken its pointer, so that a failing
    // push_back does not leak it.
    std::unique_ptr<DiagRecord> created(new DiagRecord());
    io_records.push_back(created.get());
    return created.release();
}

// The caller must already have removed the record from its list. Left in both places, it would be
// handed out twice and in the end deleted twice.
void DiagManager::DiagRecordPool::Release(DiagRecord* in_record)
{
    TAVRO_ASSERT(in_record);
    m_freeRecords.push_back(in_record);
}

void DiagManager::DiagRecordPool::ReleaseAll(std::vector<DiagRecord*>& io_records)
{
    // An empty pool takes the whole list by a swap, at no cost per record, and the list gets the
    // pool's empty storage in return.
    if (m_freeRecords.empty())
    {
        m_freeRecords.swap(io_records);
        return;
    }
    // The list is cleared only after the insert has succeeded, so a failed allocation leaves the
    // records where they were.
    m_freeRecords.insert(m_freeRecords.end(), io_records.begin(), io_records.end());
    io_records.clear();
}

// Construction --------------------------------------------------------------

DiagManager::DiagManager(Support::IMessageSource& in_messageSource,
                         const tavro_wstring& in_serverName,
                         const tavro_wstring& in_connectionName)
    : m_serverName(in_serverName),
      m_connectionName(in_connectionName),
      m_truncationState(StateUtilities::GetODBC3xState(Support::DIAG_STR_RIGHT_TRUNC_WARNING)),
      m_locale(Support::TavroSettingReader::GetDriverLocale()),
      m_messageSource(&in_messageSource),
      m_paramSetMapper(nullptr),
      m_truncationNativeErrorCode(-1),
      m_isTruncationWarningCached(false),
      m_odbcVersion(380)
{
}

// The areas hold raw pointers and delete nothing themselves. Their records go back to the pool,
// whose destructor frees them.
DiagManager::~DiagManager()
{
    CriticalSectionLock lock(m_criticalSection);
    m_recordPool.ReleaseAll(m_applicationArea.m_records);
    m_recordPool.ReleaseAll(m_taskArea.m_records);
}

// Task areas ------------------------------------------------------------------

DiagManager::TaskRecording::TaskRecording(DiagManager& io_owner) : m_wasRecording(t_isRecordingTask)
{
    // The flag belongs to the thread and not to one manager: while it is set, CurrentArea picks
    // the task area in each DiagManager that this thread uses. The former value was saved first,
    // for the destructor.
    t_isRecordingTask = true;
    CriticalSectionLock lock(io_owner.m_criticalSection);
    // Records of an earlier task that were not fetched would otherwise be reported as belonging to
    // this one.
    io_owner.ClearArea(io_owner.m_taskArea);
}

// Puts back the saved value and not simply false, so that leaving a nested recording does not end
// the outer one. It must run on the thread that ran the constructor, since the flag is
// thread-local.
DiagManager::TaskRecording::~TaskRecording()
{
    t_isRecordingTask = m_wasRecording;
}

// Posting and reading both go through this choice, so a task thread and an application thread can
// use one manager without mixing their records. The result depends on the calling thread, and the
// area's records and header may be touched only under the lock.
DiagManager::Area& DiagManager::CurrentArea()
{
    return t_isRecordingTask ? m_taskArea : m_applicationArea;
}

const DiagManager::Area& DiagManager::CurrentArea() const
{
    return t_isRecordingTask ? m_taskArea : m_applicationArea;
}

// Replaces the application's diagnostics with those of the task. The record lists change places
// instead of being copied, while the atomic flags have to be carried over one by one. The task
// area ends up empty and ready for reuse.
void DiagManager::TakeTaskRecords()
{
    CriticalSectionLock lock(m_criticalSection);
    // Must come before the swap, which gives the application's list to the task area: old records
    // left in it would turn up there as the task's own.
    ClearArea(m_applicationArea);
    m_applicationArea.m_records.swap(m_taskArea.m_records);
    m_applicationArea.m_header = m_taskArea.m_header;
    m_applicationArea.m_isSorted = m_taskArea.m_isSorted;
    // A relaxed load is enough because the lock is held. The release store pairs with the acquire
    // load in Clear, which reads the flags without the lock.
    m_applicationArea.m_hasError.store(m_taskArea.m_hasError.load(std::memory_order_relaxed),
                                       std::memory_order_release);
    m_applicationArea.m_hasWarning.store(m_taskArea.m_hasWarning.load(std::memory_order_relaxed),
                                         std::memory_order_release);
    m_applicationArea.m_hasRefusal.store(m_taskArea.m_hasRefusal.load(std::memory_order_relaxed),
                                         std::memory_order_release);
    // The records left are the application's old ones, emptied above.
    m_taskArea.m_header.Reset();
    m_taskArea.m_hasError.store(false, std::memory_order_release);
    m_taskArea.m_hasWarning.store(false, std::memory_order_release);
    m_taskArea.m_hasRefusal.store(false, std::memory_order_release);
    m_taskArea.m_isSorted = false;
}

// Posting ---------------------------------------------------------------------

std::string DiagManager::GetLocale()
{
    // The string is returned by value: a reference would outlive this lock, and SetLocale may
    // replace the string from another thread.
    CriticalSectionLock lock(m_criticalSection);
    return m_locale;
}

// Picks the SQLSTATE for the version the application declared. Version 2 gets the ODBC 2.x code,
// while 3 and 380 both get the 3.x code unchanged.
SQLState DiagManager::StateForApplication(DiagState in_diagState) const
{
    const SQLState state = StateUtilities::GetODBC3xState(in_diagState);
    if (2 == m_odbcVersion.load(std::memory_order_relaxed))
    {
        return StateUtilities::ConvertODBC3xTo2xState(state);
    }
    return state;
}

// Appends one record to the current area. The caller must hold the lock and must raise one of the
// area's flags afterwards: Clear and ClearArea judge by the flags alone and would otherwise leave
// the record in place. Only the truncation text kept in m_truncationWarning is posted with
// in_copyMessage false.
void DiagManager::PostDiagnostic(int64_t in_rowNumber,
                                 int32_t in_columnNumber,
                                 DiagState in_diagState,
                                 const SQLState& in_sqlState,
                                 int32_t in_nativeErrorCode,
                                 const tavro_wstring* in_message,
                                 bool in_copyMessage)
{
    Area& area = CurrentArea();
    DiagRecord* record = m_recordPool.Acquire(area.m_records);
    TAVRO_ASSERT(!area.m_records.empty() && (record == area.m_records.back()));
    try
    {
        // While a mapper is registered, the row number is a parameter set number as the data
        // source counts them, and is turned into the one the application knows.
        const int64_t rowNumber = (nullptr == m_paramSetMapper)
                                      ? in_rowNumber
                                      : m_paramSetMapper->MapDSIIParameterSetToApplicationParameterSet(in_rowNumber);
        record->InitializeRecord(rowNumber, in_columnNumber, in_diagState, in_sqlState, in_nativeErrorCode, in_message,
                                 in_copyMessage);
    }
    catch (...)
    {
        // The acquired record is the last in the list, so pop_back removes just that one. Without
        // this step a half-initialized record would be readable by the application.
        area.m_records.pop_back();
        m_recordPool.Release(record);
        throw;
    }
    // The new record was appended at the end, whatever its row and rank, so the next read has to
    // sort again.
    area.m_isSorted = false;
}

// The flag gives the quick answer. The scan finds what it misses: refusals, which raise
// m_hasRefusal instead, and records posted as warnings under an explicit SQLSTATE of an error
// class.
bool DiagManager::HasRecordOfErrorState()
{
    CriticalSectionLock lock(m_criticalSection);
    if (CurrentArea().m_hasError.load(std::memory_order_relaxed))
    {
        return true;
    }
    // Classes 00 to 02 are success, warnings and no data.
    for (const DiagRecord* record : CurrentArea().m_records)
    {
        const Support::SQLState& state = record->GetSqlState();
        // Looks at the two class characters. "01004" and "02000" are passed over; "07001" counts
        // as an error because 7 is above 2, and "HY000" because it does not start with 0.
        if (!(('0' == state[0]) && ('0' <= state[1]) && (state[1] <= '2')))
        {
            return true;
        }
    }
    return false;
}

// Meeting point for posts that name a DiagState: the SQLSTATE is derived from it and follows the
// application's ODBC version. The overload below takes the SQLSTATE ready made.
void DiagManager::PostText(DiagState in_diagState,
                           int32_t in_nativeErrorCode,
                           const tavro_wstring& in_text,
                           int64_t in_rowNumber,
                           int32_t in_columnNumber,
                           bool in_isError)
{
    CriticalSectionLock lock(m_criticalSection);
    PostDiagnostic(in_rowNumber, in_columnNumber, in_diagState, StateForApplication(in_diagState), in_nativeErrorCode,
                   &in_text, true);
    // The flag is raised after the record is in, so a post that throws leaves the flags as they
    // were.
    Area& area = CurrentArea();
    (in_isError ? area.m_hasError : area.m_hasWarning).store(true, std::memory_order_release);
}

void DiagManager::PostText(const SQLState& in_sqlState,
                           int32_t in_nativeErrorCode,
                           const tavro_wstring& in_text,
                           int64_t in_rowNumber,
                           int32_t in_columnNumber,
                           bool in_isError)
{
    CriticalSectionLock lock(m_criticalSection);
    // An explicit SQLSTATE is shown as given, in either ODBC version.
    PostDiagnostic(in_rowNumber, in_columnNumber, in_isError ? PLACEHOLDER_ERROR : PLACEHOLDER_WARNING, in_sqlState,
                   in_nativeErrorCode, &in_text, true);
    Area& area = CurrentArea();
    (in_isError ? area.m_hasError : area.m_hasWarning).store(true, std::memory_order_release);
}

// Resolves text and native code from the message source in the current locale, then posts them as
// an error. The lock is held throughout, so the locale cannot change between the two lookups. A
// custom SQLSTATE selects the overload that shows it unconverted.
void DiagManager::PostError(ErrorException& in_exception)
{
    CriticalSectionLock lock(m_criticalSection);
    const tavro_wstring text = in_exception.GetMessageText(m_messageSource, m_locale);
    const int32_t nativeErrorCode = in_exception.GetNativeErrorCode(m_messageSource, m_locale);
    if (in_exception.HasCustomState())
    {
        PostText(in_exception.GetCustomState(), nativeErrorCode, text, in_exception.GetRowNumber(),
                 in_exception.GetColumnNumber(), true);
    }
    else
    {
        PostText(in_exception.GetStateKey(), nativeErrorCode, text, in_exception.GetRowNumber(),
                 in_exception.GetColumnNumber(), true);
    }
}

// Works like PostError but calls PostDiagnostic directly, because PostText would raise m_hasError.
// An area that holds just a refusal is thereby told apart from one with an error, although
// HasRecordOfErrorState still finds the record by its SQLSTATE.
void DiagManager::PostRefusal(ErrorException& in_exception)
{
    CriticalSectionLock lock(m_criticalSection);
    const tavro_wstring text = in_exception.GetMessageText(m_messageSource, m_locale);
    const int32_t nativeErrorCode = in_exception.GetNativeErrorCode(m_messageSource, m_locale);
    if (in_exception.HasCustomState())
    {
        PostDiagnostic(in_exception.GetRowNumber(), in_exception.GetColumnNumber(), PLACEHOLDER_ERROR,
                       in_exception.GetCustomState(), nativeErrorCode, &text, true);
    }
    else
    {
        PostDiagnostic(in_exception.GetRowNumber(), in_exception.GetColumnNumber(), in_exception.GetStateKey(),
                       StateForApplication(in_exception.GetStateKey()), nativeErrorCode, &text, true);
    }
    // Needed for clearing: with none of the three flags set, the next Clear would take the area
    // for empty and keep this record.
    CurrentArea().m_hasRefusal.store(true, std::memory_order_release);
}

// The keyed overloads build an ErrorException without throwing it, so that the lookup of text and
// native code stays in one place.
void DiagManager::PostError(DiagState in_state,
                            int32_t in_componentId,
                            const tavro_wstring& in_key,
                            const std::vector<tavro_wstring>& in_parameters,
                            int64_t in_rowNumber,
                            int32_t in_columnNumber)
{
    ErrorException error(in_state, in_componentId, in_key, in_parameters, in_rowNumber, in_columnNumber);
    PostError(error);
}

void DiagManager::PostError(
    DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key, int64_t in_rowNumber, int32_t in_columnNumber)
{
    ErrorException error(in_state, in_componentId, in_key, in_rowNumber, in_columnNumber);
    PostError(error);
}

void DiagManager::PostError(const SQLState& in_state,
                            int32_t in_componentId,
                            const tavro_wstring& in_key,
                            const std::vector<tavro_wstring>& in_parameters,
                            int64_t in_rowNumber,
                            int32_t in_columnNumber)
{
    ErrorException error(in_state, in_componentId, in_key, in_parameters, in_rowNumber, in_columnNumber);
    PostError(error);
}

void DiagManager::PostError(const SQLState& in_state,
                            int32_t in_componentId,
                            const tavro_wstring& in_key,
                            int64_t in_rowNumber,
                            int32_t in_columnNumber)
{
    ErrorException error(in_state, in_componentId, in_key, in_rowNumber, in_columnNumber);
    PostError(error);
}

// The text is final here: neither the message source nor the locale is consulted, and the caller's
// native code is stored as given.
void DiagManager::PostPreformattedError(DiagState in_state,
                                        int32_t in_nativeErrorCode,
                                        const tavro_wstring& in_text,
                                        int64_t in_rowNumber,
                                        int32_t in_columnNumber)
{
    PostText(in_state, in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber, true);
}

void DiagManager::PostPreformattedError(const SQLState& in_state,
                                        int32_t in_nativeErrorCode,
                                        const tavro_wstring& in_text,
                                        int64_t in_rowNumber,
                                        int32_t in_columnNumber)
{
    PostText(in_state, in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber, true);
}

void DiagManager::PostPreformattedWarning(DiagState in_state,
                                          int32_t in_nativeErrorCode,
                                          const tavro_wstring& in_text,
                                          int64_t in_rowNumber,
                                          int32_t in_columnNumber)
{
    PostText(in_state, in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber, false);
}

void DiagManager::PostPreformattedWarning(const SQLState& in_state,
                                          int32_t in_nativeErrorCode,
                                          const tavro_wstring& in_text,
                                          int64_t in_rowNumber,
                                          int32_t in_columnNumber)
{
    PostText(in_state, in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber, false);
}

// State is either a DiagState or an SQLState, and its type selects the PostText overload: the
// first is converted for ODBC 2.x applications, the second is shown as it is. A null in_parameters
// means a message without parameters.
template <class State>
void DiagManager::PostKeyedWarning(const State& in_state, int32_t in_componentId, const tavro_wstring& in_key,
                                   const std::vector<tavro_wstring>* in_parameters, int64_t in_rowNumber,
                                   int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_criticalSection);
    tavro_wstring text;
    int32_t nativeErrorCode = -1;
    if (in_parameters)
    {
        m_messageSource->LoadMessage(m_locale, in_key, in_componentId, *in_parameters, text, nativeErrorCode);
    }
    else
    {
        m_messageSource->LoadMessage(m_locale, in_key, in_componentId, text, nativeErrorCode);
    }
    PostText(in_state, nativeErrorCode, text, in_rowNumber, in_columnNumber, false);
}

// Posts an exception as a warning under in_state; the exception's own state is not used. Text,
// native code, row and column still come from the exception.
template <class State>
void DiagManager::PostExceptionWarning(ErrorException& in_exception, const State& in_state)
{
    CriticalSectionLock lock(m_criticalSection);
    const tavro_wstring text = in_exception.GetMessageText(m_messageSource, m_locale);
    PostText(in_state, in_exception.GetNativeErrorCode(m_messageSource, m_locale), text, in_exception.GetRowNumber(),
             in_exception.GetColumnNumber(), false);
}

void DiagManager::PostWarning(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key,
                              int64_t in_rowNumber, int32_t in_columnNumber)
{
    PostKeyedWarning(in_state, in_componentId, in_key, nullptr, in_rowNumber, in_columnNumber);
}

void DiagManager::PostWarning(const SQLState& in_state,
                              int32_t in_componentId,
                              const tavro_wstring& in_key,
                              int64_t in_rowNumber,
                              int32_t in_columnNumber)
{
    PostKeyedWarning(in_state, in_componentId, in_key, nullptr, in_rowNumber, in_columnNumber);
}

void DiagManager::PostWarning(DiagState in_state,
                              int32_t in_componentId,
                              const tavro_wstring& in_key,
                              const std::vector<tavro_wstring>& in_parameters,
                              int64_t in_rowNumber,
                              int32_t in_columnNumber)
{
    // This warning can come once for each truncated cell, so its text is loaded once and reused.
    // The branch does not use in_parameters.
    if ((Support::ODBC_ERROR == in_componentId) && (TRUNCATION_WARNING_KEY == in_key))
    {
        CriticalSectionLock lock(m_criticalSection);
        const tavro_wstring& text = GetCachedTruncationWarning();
        // Truncation reads 01004 in both ODBC versions.
        PostDiagnostic(in_rowNumber, in_columnNumber, in_state, StateUtilities::GetODBC3xState(in_state),
                       m_truncationNativeErrorCode, &text, false);
        // PostText, which would copy the text and convert the state, was bypassed above, so the
        // flag has to be raised here.
        CurrentArea().m_hasWarning.store(true, std::memory_order_release);
        return;
    }
    PostKeyedWarning(in_state, in_componentId, in_key, &in_parameters, in_rowNumber, in_columnNumber);
}

void DiagManager::PostWarning(const SQLState& in_state,
                              int32_t in_componentId,
                              const tavro_wstring& in_key,
                              const std::vector<tavro_wstring>& in_parameters,
                              int64_t in_rowNumber,
                              int32_t in_columnNumber)
{
    PostKeyedWarning(in_state, in_componentId, in_key, &in_parameters, in_rowNumber, in_columnNumber);
}

void DiagManager::PostWarning(ErrorException& in_exception, DiagState in_state)
{
    PostExceptionWarning(in_exception, in_state);
}

void DiagManager::PostWarning(ErrorException& in_exception, const SQLState& in_state)
{
    PostExceptionWarning(in_exception, in_state);
}

// The object itself says whether a conversion problem is an error or a warning. Both ways end in
// PostText, but they raise different flags.
void DiagManager::PostDataWarningOrError(DataWarningOrError& in_exception)
{
    if (in_exception.IsError())
    {
        PostError(in_exception);
    }
    else
    {
        PostWarning(in_exception, in_exception.GetStateKey());
    }
}

// Loads the truncation text on first use and after a change of locale. The caller must hold the
// lock, and the reference points to a member that the next load overwrites.
const tavro_wstring& DiagManager::GetCachedTruncationWarning()
{
    if (!m_isTruncationWarningCached)
    {
        m_messageSource->LoadMessage(m_locale, TRUNCATION_WARNING_KEY, Support::ODBC_ERROR, m_truncationWarning,
                                     m_truncationNativeErrorCode);
        // Set before the extra warning below is posted, so that the notice appears once per load
        // and not once per truncated cell.
        m_isTruncationWarningCached = true;
        if (-1 == m_truncationNativeErrorCode)
        {
            // The source has no text for the key and explained why instead:
            // say so once, as a general warning of its own.
            PostPreformattedWarning(Support::DIAG_GENERAL_WARNING, -1, m_truncationWarning, -1, -1);
        }
    }
    return m_truncationWarning;
}

// Posts one warning per cell under a single lock and a single text lookup, with the SQLSTATE
// worked out in the constructor. Row numbers are stored as given: unlike PostDiagnostic, this path
// does not consult the parameter set mapper.
void DiagManager::PostTruncationWarnings(const CellCoordinate* in_cells, size_t in_count)
{
    // Returning before the assertion lets a caller with nothing to report pass a null array.
    if (0 == in_count)
    {
        return;
    }
    TAVRO_ASSERT(in_cells);
    CriticalSectionLock lock(m_criticalSection);
    const tavro_wstring& text = GetCachedTruncationWarning();
    // Set first: should a record fail to come, those before it are still
    // accounted for. The new records must be ordered too before they are read.
    Area& area = CurrentArea();
    area.m_hasWarning.store(true, std::memory_order_release);
    area.m_isSorted = false;
    for (size_t i = 0; i < in_count; ++i)
    {
        DiagRecord* record = m_recordPool.Acquire(area.m_records);
        record->InitializeRecord(in_cells[i].m_rowNumber, in_cells[i].m_columnNumber,
                                 Support::DIAG_STR_RIGHT_TRUNC_WARNING, m_truncationState, m_truncationNativeErrorCode,
                                 &text, false);
    }
}

void DiagManager::SetLocale(const std::string& in_locale)
{
    CriticalSectionLock lock(m_criticalSection);
    // Setting the same locale again keeps the cached truncation text. A real change drops it, and
    // the next truncation loads it in the new language.
    if (in_locale != m_locale)
    {
        m_locale = in_locale;
        m_isTruncationWarningCached = false;
    }
}

void DiagManager::Clear()
{
    // Every call starts here: an area with no records (the usual case) is
    // left without taking the lock. A record another thread posts meanwhile
    // is as if posted just after the clearing.
    const Area& area = CurrentArea();
    // All three flags are needed to tell that the area is empty. The acquire loads pair with the
    // release stores made by posting and clearing.
    if (!area.m_hasError.load(std::memory_order_acquire) && !area.m_hasWarning.load(std::memory_order_acquire) &&
        !area.m_hasRefusal.load(std::memory_order_acquire))
    {
        return;
    }
    CriticalSectionLock lock(m_criticalSection);
    // ClearArea tests the flags again, now under the lock, since another thread may have cleared
    // the area in between.
    ClearArea(CurrentArea());
}

// The caller must hold the lock, as the records and the pool are changed without taking it here.
void DiagManager::ClearArea(Area& io_area)
{
    // With no flag set there are no records to return, and the header stays as it is too: it then
    // changes through OnNewResult or OnNoResult.
    if (!io_area.m_hasError.load(std::memory_order_relaxed) && !io_area.m_hasWarning.load(std::memory_order_relaxed) &&
        !io_area.m_hasRefusal.load(std::memory_order_relaxed))
    {
        return;
    }
    // Records go back to the pool instead of being deleted, so that later posts can reuse them
    // without allocating.
    m_recordPool.ReleaseAll(io_area.m_records);
    io_area.m_header.Reset();
    io_area.m_hasError.store(false, std::memory_order_release);
    io_area.m_hasWarning.store(false, std::memory_order_release);
    io_area.m_hasRefusal.store(false, std::memory_order_release);
    io_area.m_isSorted = false;
}

// Reading ---------------------------------------------------------------------

void DiagManager::SortRecords(Area& io_area)
{
    // Fewer than two records are in order already. The flag may stay false in that case, as the
    // next post resets it anyway.
    if (io_area.m_isSorted || (io_area.m_records.size() < 2))
    {
        return;
    }
    // Ranks are brought up to date once per record before the sort, because RecordCompare just
    // reads them and they must not change while sorting.
    for (DiagRecord* record : io_area.m_records)
    {
        record->UpdateRank();
    }
    // A stable sort keeps records with equal row, rank and column in the order in which they were
    // posted.
    std::stable_sort(io_area.m_records.begin(), io_area.m_records.end(), &RecordCompare);
    io_area.m_isSorted = true;
}

// Copies a text field to the application under the length rules of the calling function, and tells
// by out_isTruncated whether it fitted. Numeric fields go through WriteNumber instead.
void DiagManager::GetStringField(const tavro_wstring& in_value,
                                 int16_t in_bufferLength,
                                 bool in_lengthsInBytes,
                                 void* out_buffer,
                                 bool& out_isTruncated,
                                 int16_t* out_stringLength) const
{
    // Negative lengths are refused before anything is written. The public readers catch the
    // exception and turn it into SQL_ERROR.
    if (in_bufferLength < 0)
    {
        TAVROTHROW(ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, tavro_wstring(L"NoBinaryDiagFields"),
                                  -1, -1));
    }
    int16_t bufferLength = in_bufferLength;
    const bool cutForUnixODBC = NeedsUnixODBCMessageCut(in_lengthsInBytes, in_bufferLength);
    if (cutForUnixODBC)
    {
        bufferLength = UNIXODBC_MESSAGE_LIMIT;
    }
    // The second argument says whether lengths count characters, hence the negation of
    // in_lengthsInBytes.
    TavroWStringHelper::ExtractWStringForODBCReturnValue(in_value, !in_lengthsInBytes, out_buffer, bufferLength,
                                                         out_stringLength, nullptr, &out_isTruncated);
    // Example with a buffer of 1024 characters: a message of 700 is cut at 512, then reported as
    // complete with length 512. A message of 100 is not truncated and keeps its own length.
    if (cutForUnixODBC && out_isTruncated)
    {
        // What unixODBC asked for is all it can take: a success of that size.
        out_isTruncated = false;
        if (nullptr != out_stringLength)
        {
            *out_stringLength = UNIXODBC_MESSAGE_LIMIT;
        }
    }
    TAVRO_TRACE(2, "Str=\"%s\" Buf=%p BufLen=%d LenInBytes=%s Truncated=%s", in_value.GetAsUTF8().c_str(), out_buffer,
                static_cast<int>(bufferLength), in_lengthsInBytes ? "Y" : "N", out_isTruncated ? "Y" : "N");
    if (nullptr != out_stringLength)
    {
        TAVRO_TRACE(2, "outLen=%d", static_cast<int>(*out_stringLength));
    }
}

// Reads one field for both public functions. The first switch answers header fields at once, lets
// record fields through and throws for the rest; the second picks the record field. The caller
// must have checked the record number, because here it is only asserted.
void DiagManager::GetField(int16_t in_recNumber,
                           int16_t in_diagIdentifier,
                           int16_t in_bufferLength,
                           bool in_lengthsInBytes,
                           void* out_diagInfo,
                           bool& out_isTruncated,
                           int16_t* out_stringLength)
{
    CriticalSectionLock lock(m_criticalSection);
    Area& area = CurrentArea();
    const DiagHeader& header = area.m_header;
    // Cleared up front because the numeric fields return without touching it.
    out_isTruncated = false;
    switch (in_diagIdentifier)
    {
    case SQL_DIAG_CURSOR_ROW_COUNT:
        WriteNumber<int64_t>(out_diagInfo, header.m_cursorRowCount);
        return;
    case SQL_DIAG_NUMBER:
        // Counts the records of the current area, so a task thread and an application thread can
        // get different numbers.
        WriteNumber<int32_t>(out_diagInfo, static_cast<int32_t>(area.m_records.size()));
        return;
    case SQL_DIAG_ROW_COUNT:
        WriteNumber<int64_t>(out_diagInfo, header.m_rowCount);
        return;
    case SQL_DIAG_DYNAMIC_FUNCTION:
        GetStringField(header.m_dynamicFunction, in_bufferLength, in_lengthsInBytes, out_diagInfo, out_isTruncated,
                       out_stringLength);
        return;
    case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
        WriteNumber<int32_t>(out_diagInfo, header.m_dynamicFunctionCode);
        return;
    case SQL_DIAG_ROW_NUMBER:
    case SQL_DIAG_COLUMN_NUMBER:
    case SQL_DIAG_SQLSTATE:
    case SQL_DIAG_NATIVE:
    case SQL_DIAG_MESSAGE_TEXT:
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN:
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME:
        break;
    default:
        ThrowInvalidDiagIdent(in_diagIdentifier);
    }

    TAVRO_ASSERT((in_recNumber >= 1) && (static_cast<size_t>(in_recNumber) <= area.m_records.size()));
    // Must happen before the index below is used: record 1 is the first in sorted order, not the
    // first posted.
    SortRecords(area);
    // ODBC counts records from 1 and the vector from 0, so record 1 is at index 0.
    const DiagRecord& record = *area.m_records[static_cast<size_t>(in_recNumber - 1)];
    switch (in_diagIdentifier)
    {
    case SQL_DIAG_ROW_NUMBER:
        WriteNumber<int64_t>(out_diagInfo, record.GetRowNumber());
        return;
    case SQL_DIAG_COLUMN_NUMBER:
        WriteNumber<int32_t>(out_diagInfo, record.GetColumnNumber());
        return;
    case SQL_DIAG_NATIVE:
        WriteNumber<int32_t>(out_diagInfo, record.GetNativeErrorCode());
        return;
    case SQL_DIAG_SQLSTATE:
        // The SQLSTATE is kept as narrow text and widened for the copy. The temporary lives until
        // the call has returned, which is as long as it is needed.
        GetStringField(AsciiText(record.GetSqlState().c_str()), in_bufferLength, in_lengthsInBytes, out_diagInfo,
                       out_isTruncated, out_stringLength);
        return;
    case SQL_DIAG_MESSAGE_TEXT:
        GetStringField(record.GetMessage(), in_bufferLength, in_lengthsInBytes, out_diagInfo, out_isTruncated,
                       out_stringLength);
        return;
    case SQL_DIAG_CLASS_ORIGIN:
        GetStringField(AsciiText(StateUtilities::GetClassOrigin(record.GetSqlState()).c_str()), in_bufferLength,
                       in_lengthsInBytes, out_diagInfo, out_isTruncated, out_stringLength);
        return;
    case SQL_DIAG_SUBCLASS_ORIGIN:
        // The class origin above is derived from the SQLSTATE, this one from the DiagState. A
        // record posted with an explicit SQLSTATE therefore gets the subclass origin of its
        // general placeholder state.
        GetStringField(AsciiText(StateUtilities::GetSubclassOrigin(record.GetDiagState()).c_str()), in_bufferLength,
                       in_lengthsInBytes, out_diagInfo, out_isTruncated, out_stringLength);
        return;
    case SQL_DIAG_CONNECTION_NAME:
        GetStringField(m_connectionName, in_bufferLength, in_lengthsInBytes, out_diagInfo, out_isTruncated,
                       out_stringLength);
        return;
    // Reached for the server name alone, since the first switch has stopped unknown identifiers. A
    // record field added there needs its own case here too, or it would return the server name.
    default: // SQL_DIAG_SERVER_NAME
        GetStringField(m_serverName, in_bufferLength, in_lengthsInBytes, out_diagInfo, out_isTruncated,
                       out_stringLength);
        return;
    }
}

// Returns SQLSTATE, native code and message of one record in a single call. Each output may be
// null and is then skipped. The lock is held across all the reads, so they describe the same
// record.
int16_t DiagManager::SQLGetDiagRecW(int16_t in_recNumber,
                                    void* out_sqlState,
                                    int32_t* out_nativeError,
                                    void* out_messageText,
                                    int16_t in_bufferLength,
                                    int16_t* out_textLength)
{
    CriticalSectionLock lock(m_criticalSection);
    // Tested before the cast to size_t below: a negative number would become a huge one and give
    // SQL_NO_DATA instead of an error. With two records, 1 and 2 are read, 3 gives SQL_NO_DATA and
    // 0 gives SQL_ERROR.
    if (in_recNumber <= 0)
    {
        return RETURN_ERROR;
    }
    if (static_cast<size_t>(in_recNumber) > CurrentArea().m_records.size())
    {
        return RETURN_NO_DATA;
    }
    try
    {
        bool isTruncated = false;
        if (nullptr != out_nativeError)
        {
            GetField(in_recNumber, SQL_DIAG_NATIVE, 0, false, out_nativeError, isTruncated, nullptr);
        }
        if (nullptr != out_sqlState)
        {
            // Five characters and the terminator fit exactly, so truncation is not possible here.
            // The flag still means "message cut" when it is evaluated at the end.
            GetField(in_recNumber, SQL_DIAG_SQLSTATE, SQLSTATE_BUFFER_CHARS, false, out_sqlState, isTruncated, nullptr);
            TAVRO_ASSERT(!isTruncated);
        }
        // With no message and no length wanted, the buffer length is not looked at, so even a
        // negative one does no harm.
        if ((nullptr == out_messageText) && (nullptr == out_textLength))
        {
            return RETURN_SUCCESS;
        }
        // The buffer length counts characters here, whereas SQLGetDiagFieldW counts bytes. A cut
        // message shows in the return code as SQL_SUCCESS_WITH_INFO.
        GetField(in_recNumber, SQL_DIAG_MESSAGE_TEXT, in_bufferLength, false, out_messageText, isTruncated,
                 out_textLength);
        return isTruncated ? RETURN_SUCCESS_WITH_INFO : RETURN_SUCCESS;
    }
    catch (const ErrorException& e)
    {
        Support::Impl::TraceError("SQLGetDiagRecW", __FILE__, __LINE__, e);
    }
    catch (...)
    {
        Support::Impl::TraceError("SQLGetDiagRecW", __FILE__, __LINE__, "Unexpected exception");
    }
    // Both handlers end here. The failure is traced but not posted, since a new record would
    // change the very list the application is reading.
    return RETURN_ERROR;
}

int16_t DiagManager::SQLGetDiagFieldW(int16_t in_recNumber,
                                      int16_t in_diagIdentifier,
                                      void* out_diagInfo,
                                      int16_t in_bufferLength,
                                      int16_t* out_stringLength)
{
    CriticalSectionLock lock(m_criticalSection);
    // Header fields skip the record checks, so the number of records can be asked for even when
    // there are none.
    if (!IsHeaderField(in_diagIdentifier))
    {
        if (in_recNumber <= 0)
        {
            return RETURN_ERROR;
        }
        if (static_cast<size_t>(in_recNumber) > CurrentArea().m_records.size())
        {
            return RETURN_NO_DATA;
        }
    }
    try
    {
        bool isTruncated = false;
        // The true says that lengths are in bytes, which also rules out the unixODBC cut.
        GetField(in_recNumber, in_diagIdentifier, in_bufferLength, true, out_diagInfo, isTruncated, out_stringLength);
        return isTruncated ? RETURN_SUCCESS_WITH_INFO : RETURN_SUCCESS;
    }
    catch (const ErrorException& e)
    {
        Support::Impl::TraceError("SQLGetDiagFieldW", __FILE__, __LINE__, e);
    }
    catch (...)
    {
        Support::Impl::TraceError("SQLGetDiagFieldW", __FILE__, __LINE__, "Unexpected exception");
    }
    return RETURN_ERROR;
}

bool DiagManager::HasRecordWithODBC3xState(const SQLState& in_state)
{
    // Records store the SQLSTATE as shown to the application. With version 2 the wanted 3.x state
    // must go through the same conversion, or it would not match a converted record.
    const SQLState wanted = (2 == m_odbcVersion.load(std::memory_order_relaxed))
                                ? StateUtilities::ConvertODBC3xTo2xState(in_state)
                                : in_state;
    CriticalSectionLock lock(m_criticalSection);
    const std::vector<DiagRecord*>& records = CurrentArea().m_records;
    return std::any_of(records.begin(), records.end(),
                       [&wanted](const DiagRecord* in_record) { return wanted == in_record->GetSqlState(); });
}

// Version, header, mapper -----------------------------------------------------

void DiagManager::SetODBCVersion(uint32_t in_version)
{
    // The accepted values are those of the ODBC version attribute, with 380 standing for 3.80. A
    // refused value leaves the former version in force.
    if ((2 != in_version) && (3 != in_version) && (380 != in_version))
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_ATTR_VAL, Support::ODBC_ERROR, tavro_wstring(L"InvalidAttrVal"),
                                  -1, -1));
    }
    // Affects records posted from now on; those already in an area keep the SQLSTATE they were
    // given.
    m_odbcVersion.store(in_version, std::memory_order_relaxed);
}

// Each known version is spelled out instead of compared by size. With version 3 set, asking for 2
// or 3 gives true and 380 gives false; an unknown number such as 4 gives false whatever version is
// set.
bool DiagManager::IsAtLeastODBCVersion(uint32_t in_version) const
{
    const uint32_t version = m_odbcVersion.load(std::memory_order_relaxed);
    switch (in_version)
    {
    case 380:
        return 380 == version;
    case 3:
        return (3 == version) || (380 == version);
    case 2:
        return (2 == version) || (3 == version) || (380 == version);
    default:
        return false;
    }
}

// Fills the header from a new result: the kind of statement, and one of the two row counts.
// Records already posted are not touched.
void DiagManager::OnNewResult(DSI::IResult& in_result)
{
    CriticalSectionLock lock(m_criticalSection);
    DiagHeader& header = CurrentArea().m_header;
    const DSI::ExecutedSQLInfo& info = in_result.GetExecutedSQLInfo();
    header.m_dynamicFunctionCode = info.GetCode();
    header.m_dynamicFunction = info.GetDescription();

    // -1 stands for an unknown count and remains when the result reports none or one that is too
    // large.
    int64_t count = -1;
    uint64_t reported = 0;
    if (in_result.GetRowCount(reported))
    {
        // Casting a larger value would make it negative: 9223372036854775808, one above the
        // int64_t maximum, is therefore left at -1 and traced.
        if (reported <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        {
            count = static_cast<int64_t>(reported);
        }
        else
        {
            TAVRO_TRACE(2, "Rowcount truncated, originally %llu", static_cast<unsigned long long>(reported));
        }
    }

    switch (in_result.GetResultType())
    {
    case DSI::ROW_COUNT:
        // A result has either a row count or a cursor row count. The other is set to -1 in both
        // cases, so that no number from an earlier result remains.
        header.m_rowCount = count;
        header.m_cursorRowCount = -1;
        break;
    case DSI::RESULT_SET:
        header.m_cursorRowCount = count;
        header.m_rowCount = -1;
        break;
    default:
        TAVRO_ABORT_INVALID_ENUM(in_result.GetResultType());
    }
}

void DiagManager::OnNoResult()
{
    CriticalSectionLock lock(m_criticalSection);
    // Without a result, the counts and the statement kind of the previous one must no longer be
    // readable.
    CurrentArea().m_header.Reset();
}

// Row numbers posted through PostDiagnostic are translated by this mapper until it is
// unregistered. Just the address is kept, so the mapper must stay alive that long.
void DiagManager::RegisterParameterSetMapper(const ParameterSets& in_mapper)
{
    CriticalSectionLock lock(m_criticalSection);
    // One mapper at a time: a second would silently replace the first and number later records
    // wrongly, so this aborts instead of throwing.
    if (nullptr != m_paramSetMapper)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__,
                             "Calling RegisterParameterSetMapper() when a mapper is already registered!");
    }
    m_paramSetMapper = &in_mapper;
}

void DiagManager::UnregisterParameterSetMapper(const ParameterSets& in_mapper)
{
    CriticalSectionLock lock(m_criticalSection);
    // The same object that was registered must be passed. This also catches a second
    // unregistration, because the stored pointer is null by then.
    if (&in_mapper != m_paramSetMapper)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Unregistering mapper which wasn't registered!");
    }
    m_paramSetMapper = nullptr;
}

} // namespace ODBC
} // namespace Tavro
