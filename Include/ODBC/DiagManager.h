// The diagnostic area of one ODBC handle: its header and its records, and the
// handle's warning listener. Entry points clear it, post failures and warnings
// into it, and answer SQLGetDiagRec and SQLGetDiagField from it. Records carry
// the SQLSTATE in the form the application expects (3.x, or 2.x for an ODBC 2
// application), texts from the handle's message source in the manager's
// locale, and are ordered by row and rank when first read.
#pragma once

#include "ODBC/DiagHeader.h"
#include "ODBC/DiagRecord.h"
#include "Support/CriticalSection.h"
#include "Support/DiagState.h"
#include "Support/IWarningListener.h"
#include "Support/SQLState.h"
#include "Support/tavro_wstring.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ErrorException;
class IMessageSource;
} // namespace Support

namespace DSI {
class IResult;
} // namespace DSI

namespace ODBC {

class DataWarningOrError;
class ParameterSets;

/// "StrRightTruncWarn": the key whose text every truncation record shares.
extern const Support::tavro_wstring TRUNCATION_WARNING_KEY;

class DiagManager : public Support::IWarningListener
{
public:
    /// One truncated cell of a fetch.
    struct CellCoordinate
    {
        int64_t m_rowNumber;
        uint16_t m_columnNumber;
    };

    /// The records not in use, owned here and reused from call to call, so
    /// that steady posting creates no records.
    class DiagRecordPool
    {
    public:
        DiagRecordPool() = default;
        ~DiagRecordPool();

        DiagRecordPool(const DiagRecordPool&) = delete;
        DiagRecordPool& operator=(const DiagRecordPool&) = delete;

        /// A free record (or a new one), appended to io_records.
        DiagRecord* Acquire(std::vector<DiagRecord*>& io_records);

        /// Takes one record back.
        void Release(DiagRecord* in_record);

        /// Takes every record of the list back and empties the list.
        void ReleaseAll(std::vector<DiagRecord*>& io_records);

        size_t GetSize() const { return m_freeRecords.size(); }

    private:
        std::vector<DiagRecord*> m_freeRecords;
    };

    /// The message source is borrowed and must outlive the manager. The two
    /// names answer SQL_DIAG_SERVER_NAME and SQL_DIAG_CONNECTION_NAME.
    DiagManager(Support::IMessageSource& in_messageSource,
                const Support::tavro_wstring& in_serverName,
                const Support::tavro_wstring& in_connectionName);

    ~DiagManager() override;

    DiagManager(const DiagManager&) = delete;
    DiagManager& operator=(const DiagManager&) = delete;

    // IWarningListener. Row and column -1 mean none.
    std::string GetLocale() override;

    void PostError(Support::DiagState in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                   const std::vector<Support::tavro_wstring>& in_parameters,
                   int64_t in_rowNumber, int32_t in_columnNumber) override;
    void PostError(Support::DiagState in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                   int64_t in_rowNumber, int32_t in_columnNumber) override;
    void PostError(const Support::SQLState& in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                   const std::vector<Support::tavro_wstring>& in_parameters,
                   int64_t in_rowNumber, int32_t in_columnNumber) override;
    void PostError(const Support::SQLState& in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                   int64_t in_rowNumber, int32_t in_columnNumber) override;
    void PostError(Support::ErrorException& in_exception) override;

    void PostPreformattedError(Support::DiagState in_state, int32_t in_nativeErrorCode,
                               const Support::tavro_wstring& in_text,
                               int64_t in_rowNumber, int32_t in_columnNumber) override;
    void PostPreformattedError(const Support::SQLState& in_state, int32_t in_nativeErrorCode,
                               const Support::tavro_wstring& in_text,
                               int64_t in_rowNumber, int32_t in_columnNumber) override;
    void PostPreformattedWarning(Support::DiagState in_state, int32_t in_nativeErrorCode,
                                 const Support::tavro_wstring& in_text,
                                 int64_t in_rowNumber, int32_t in_columnNumber) override;
    void PostPreformattedWarning(const Support::SQLState& in_state, int32_t in_nativeErrorCode,
                                 const Support::tavro_wstring& in_text,
                                 int64_t in_rowNumber, int32_t in_columnNumber) override;

    void PostWarning(Support::DiagState in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                     int64_t in_rowNumber, int32_t in_columnNumber) override;
    void PostWarning(const Support::SQLState& in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                     int64_t in_rowNumber, int32_t in_columnNumber) override;
    /// For ODBC_ERROR and TRUNCATION_WARNING_KEY the parameters are ignored
    /// and the record shares the cached truncation text.
    void PostWarning(Support::DiagState in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                     const std::vector<Support::tavro_wstring>& in_parameters,
                     int64_t in_rowNumber, int32_t in_columnNumber) override;
    void PostWarning(const Support::SQLState& in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                     const std::vector<Support::tavro_wstring>& in_parameters,
                     int64_t in_rowNumber, int32_t in_columnNumber) override;
    void PostWarning(Support::ErrorException& in_exception, Support::DiagState in_state) override;
    void PostWarning(Support::ErrorException& in_exception, const Support::SQLState& in_state) override;

    /// The record of a call refused because another thread's call is
    /// inside the object: it is the refused call's own answer, so the running
    /// call, which reads this area to choose its code, does not take it for a
    /// failure of its own (HasError and HasWarning stay as they are). The
    /// next clear removes it.
    void PostRefusal(Support::ErrorException& in_exception);

    /// Texts posted from now on come in this locale; the shared truncation
    /// text is reloaded by the next truncation warning.
    void SetLocale(const std::string& in_locale) override;

    /// Empties the area; does nothing (the header included) when nothing was
    /// posted since the last clear.
    void Clear();

    bool HasError() const { return CurrentArea().m_hasError.load(std::memory_order_acquire); }
    /// A record whose SQLSTATE is an error's, posted as an error or as a
    /// warning: the engine reports why a parameter set failed as a warning
    /// that carries the error's state.
    bool HasRecordOfErrorState();
    bool HasWarning() const { return CurrentArea().m_hasWarning.load(std::memory_order_acquire); }

    /// An error or a warning was posted since the last clear. Every call asks
    /// twice (clearing, then choosing its code): the area is found once.
    bool HasErrorOrWarning() const
    {
        const Area& area = CurrentArea();
        return area.m_hasError.load(std::memory_order_acquire) || area.m_hasWarning.load(std::memory_order_acquire);
    }

    /// While it lives, the calling thread runs an asynchronous call: what it
    /// clears, posts and reads on any manager goes to that manager's task
    /// area, apart from the area the application reads and its own calls
    /// write. So a call the application makes on the handle meanwhile (a
    /// refusal while the task is pending above all) keeps its records until
    /// its next call that clears them, and the task's records, header and
    /// warning flags stay its own. The owner's task area starts empty; the
    /// application gets it when it collects the call's result
    /// (TakeTaskRecords). On any other object's manager the run's records
    /// are its own business: that object was not the one called.
    class TaskRecording
    {
    public:
        explicit TaskRecording(DiagManager& io_owner);
        /// Touches no manager: the object may be gone once the task is
        /// completed.
        ~TaskRecording();

        TaskRecording(const TaskRecording&) = delete;
        TaskRecording& operator=(const TaskRecording&) = delete;

    private:
        bool m_wasRecording;
    };

    /// The records and header the last task's run left replace what the
    /// application's area holds. Called when the application collects the
    /// result.
    void TakeTaskRecords();

    /// SQLGetDiagRec: the buffers hold wide text of the driver manager's
    /// encoding, lengths in characters. The SQLSTATE buffer needs room for six.
    int16_t SQLGetDiagRecW(int16_t in_recNumber,
                           void* out_sqlState,
                           int32_t* out_nativeError,
                           void* out_messageText,
                           int16_t in_bufferLength,
                           int16_t* out_textLength);

    /// SQLGetDiagField: string fields in wide text, lengths in bytes.
    int16_t SQLGetDiagFieldW(int16_t in_recNumber,
                             int16_t in_diagIdentifier,
                             void* out_diagInfo,
                             int16_t in_bufferLength,
                             int16_t* out_stringLength);

    /// Writes one header or record field; raises "InvalidDiagIdent" for any
    /// other identifier. The record number must be valid for record fields.
    void GetField(int16_t in_recNumber,
                  int16_t in_diagIdentifier,
                  int16_t in_bufferLength,
                  bool in_lengthsInBytes,
                  void* out_diagInfo,
                  bool& out_isTruncated,
                  int16_t* out_stringLength);

    /// Copies one string field (lock held by the caller).
    void GetStringField(const Support::tavro_wstring& in_value,
                        int16_t in_bufferLength,
                        bool in_lengthsInBytes,
                        void* out_buffer,
                        bool& out_isTruncated,
                        int16_t* out_stringLength) const;

    /// An error record when the exception says so, else a warning.
    void PostDataWarningOrError(DataWarningOrError& in_exception);

    /// One 01004 record per cell, all sharing one text; no message is loaded
    /// or copied per cell.
    void PostTruncationWarnings(const CellCoordinate* in_cells, size_t in_count);

    /// The truncation text of the current locale, loaded on first use (lock
    /// held by the caller).
    const Support::tavro_wstring& GetCachedTruncationWarning();

    /// Whether a record carries the state (given in 3.x form; converted first
    /// for an ODBC 2 application).
    bool HasRecordWithODBC3xState(const Support::SQLState& in_state);

    /// 2, 3 or 380; anything else raises HY024 "InvalidAttrVal".
    void SetODBCVersion(uint32_t in_version);
    bool IsAtLeastODBCVersion(uint32_t in_version) const;
    /// The version last set (3.80 until one is).
    uint32_t GetODBCVersion() const { return m_odbcVersion.load(std::memory_order_acquire); }

    /// The header from a new result, and back to its reset values.
    void OnNewResult(DSI::IResult& in_result);
    void OnNoResult();

    /// Row numbers of records posted while registered are data-store
    /// parameter-set numbers, mapped to application rows. One at a time.
    void RegisterParameterSetMapper(const ParameterSets& in_mapper);
    void UnregisterParameterSetMapper(const ParameterSets& in_mapper);

    Support::IMessageSource* GetMessageSource() const { return m_messageSource; }

private:
    /// One set of records with its header and flags.
    struct Area
    {
        DiagHeader m_header;
        std::vector<DiagRecord*> m_records;
        // Read without the lock by entry points deciding their return code.
        std::atomic<bool> m_hasError{false};
        std::atomic<bool> m_hasWarning{false};
        // Records of refusals only (PostRefusal): cleared like any other,
        // but no call's code follows them.
        std::atomic<bool> m_hasRefusal{false};
        bool m_isSorted = false;
    };

    /// The task area on a thread that runs a task, else the application's.
    Area& CurrentArea();
    const Area& CurrentArea() const;

    /// Empties the area (lock held by the caller).
    void ClearArea(Area& io_area);

    /// Appends one record (lock held by the caller); on failure nothing is
    /// left behind.
    void PostDiagnostic(int64_t in_rowNumber,
                        int32_t in_columnNumber,
                        Support::DiagState in_diagState,
                        const Support::SQLState& in_sqlState,
                        int32_t in_nativeErrorCode,
                        const Support::tavro_wstring* in_message,
                        bool in_copyMessage);

    /// The SQLSTATE a record posted by diagnostic state carries.
    Support::SQLState StateForApplication(Support::DiagState in_diagState) const;

    /// Posts a copied text under the state or its placeholder and sets the
    /// warning or error flag.
    void PostText(Support::DiagState in_diagState, int32_t in_nativeErrorCode, const Support::tavro_wstring& in_text,
                  int64_t in_rowNumber, int32_t in_columnNumber, bool in_isError);
    void PostText(const Support::SQLState& in_sqlState, int32_t in_nativeErrorCode,
                  const Support::tavro_wstring& in_text, int64_t in_rowNumber, int32_t in_columnNumber,
                  bool in_isError);

    /// Posts the text of a message key, with its parameters when there are
    /// any, as a warning under the state (a DiagState or an SQLState).
    template <class State>
    void PostKeyedWarning(const State& in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                          const std::vector<Support::tavro_wstring>* in_parameters, int64_t in_rowNumber,
                          int32_t in_columnNumber);

    /// Posts an exception's text (localized here when it has none yet) as a
    /// warning under the state given, which replaces the exception's own.
    template <class State>
    void PostExceptionWarning(Support::ErrorException& in_exception, const State& in_state);

    /// Ranks every record and sorts them, when needed.
    void SortRecords(Area& io_area);

    const Support::tavro_wstring m_serverName;
    const Support::tavro_wstring m_connectionName;
    const Support::SQLState m_truncationState;
    std::string m_locale;
    mutable Support::CriticalSection m_criticalSection;
    DiagRecordPool m_recordPool;
    Area m_applicationArea;
    Area m_taskArea;
    Support::IMessageSource* m_messageSource;
    const ParameterSets* m_paramSetMapper;
    Support::tavro_wstring m_truncationWarning;
    int32_t m_truncationNativeErrorCode;
    bool m_isTruncationWarningCached;
    std::atomic<uint32_t> m_odbcVersion;
};

} // namespace ODBC
} // namespace Tavro
