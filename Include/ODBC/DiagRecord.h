// One diagnostic record of a handle. Records are pooled by their manager and
// reused from call to call, so a record either owns its text or refers to a
// text the manager keeps (the shared truncation warning).
#pragma once

#include "Support/DiagState.h"
#include "Support/SQLState.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace ODBC {

class DiagRecord
{
public:
    DiagRecord();

    DiagRecord(const DiagRecord&) = delete;
    DiagRecord& operator=(const DiagRecord&) = delete;

    /// Stores the values. With in_copyMessage the text is copied into the
    /// record; otherwise the record refers to it, and it must outlive the
    /// record's use.
    void InitializeRecord(int64_t in_rowNumber,
                          int32_t in_columnNumber,
                          Support::DiagState in_diagState,
                          const Support::SQLState& in_sqlState,
                          int32_t in_nativeErrorCode,
                          const Support::tavro_wstring* in_message,
                          bool in_copyMessage);

    /// Stores GetSqlStateRank() for the next sort.
    void UpdateRank() { m_rank = GetSqlStateRank(); }

    /// Higher ranks come first among records of one row: 1 for ISO warnings,
    /// 100 for class "02", else 200 (ODBC-defined) or 201 (ISO), 250 or 251
    /// for transaction failures. ODBC-defined warnings rank as errors do.
    int32_t GetSqlStateRank() const;

    int64_t GetRowNumber() const { return m_rowNumber; }
    int32_t GetColumnNumber() const { return m_columnNumber; }
    Support::DiagState GetDiagState() const { return m_diagState; }
    const Support::SQLState& GetSqlState() const { return m_sqlState; }
    int32_t GetRank() const { return m_rank; }
    int32_t GetNativeErrorCode() const { return m_nativeErrorCode; }
    const Support::tavro_wstring& GetMessage() const { return *m_message; }

private:
    Support::tavro_wstring m_ownedMessage;
    const Support::tavro_wstring* m_message;
    int64_t m_rowNumber;
    int32_t m_columnNumber;
    Support::DiagState m_diagState;
    Support::SQLState m_sqlState;
    int32_t m_rank;
    int32_t m_nativeErrorCode;
};

} // namespace ODBC
} // namespace Tavro
