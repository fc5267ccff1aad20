#pragma once

#include "SQLEngine/SESqlErrorList.h"
#include "Support/DiagState.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// Every error of the SQL engine that an application can cause.
enum SESqlErrorType : int32_t
{
#define SE_SQL_ERROR_ENUMERATOR(type, state, key) type,
    SE_SQL_ERROR_LIST(SE_SQL_ERROR_ENUMERATOR)
#undef SE_SQL_ERROR_ENUMERATOR
    SE_ERR_COUNT,
    SE_ERR_MIN = 0,
    SE_ERR_MAX = SE_ERR_COUNT - 1
};

// One engine error: its diagnostic state and message key from the error
// table, and the row and column it refers to (-1 when none).
class SESqlError
{
public:
    // One record of the table: record i describes kind i.
    struct ErrorRecord
    {
        int32_t m_sqlErrType;
        Support::DiagState m_diagState;
        const char* m_msgKey;
    };

    static constexpr ErrorRecord s_errorTable[SE_ERR_COUNT] = {
#define SE_SQL_ERROR_RECORD(type, state, key) {type, Support::state, key},
        SE_SQL_ERROR_LIST(SE_SQL_ERROR_RECORD)
#undef SE_SQL_ERROR_RECORD
    };

    explicit SESqlError(SESqlErrorType in_sqlErrType);
    SESqlError(SESqlErrorType in_sqlErrType, int64_t in_rowNumber, int32_t in_columnNumber);

    Support::DiagState GetDiagState() const
    {
        return m_diagState;
    }
    const Support::tavro_wstring& GetMsgKey() const
    {
        return m_msgKey;
    }
    int64_t GetRowNumber() const
    {
        return m_rowNumber;
    }
    int64_t GetColNumber() const
    {
        return m_columnNumber;
    }

private:
    void Initialize(SESqlErrorType in_sqlErrType);

    Support::DiagState m_diagState;
    int64_t m_rowNumber;
    int32_t m_columnNumber;
    Support::tavro_wstring m_msgKey;
};

} // namespace SQLEngine
} // namespace Tavro
