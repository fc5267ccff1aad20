// The header fields of a handle's diagnostic area that describe the last
// result: SQL_DIAG_ROW_COUNT, SQL_DIAG_CURSOR_ROW_COUNT and the dynamic
// function. The record count is the number of records, kept by the manager.
#pragma once

#include "DSI/ExecutedSQLInfo.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace ODBC {

class DiagHeader
{
public:
    DiagHeader() { Reset(); }

    /// Counts 0 and the unknown statement's function.
    void Reset()
    {
        m_rowCount = 0;
        m_cursorRowCount = 0;
        m_dynamicFunction = DSI::ExecutedSQLInfo::UNKNOWN_STATEMENT.GetDescription();
        m_dynamicFunctionCode = DSI::ExecutedSQLInfo::UNKNOWN_STATEMENT.GetCode();
    }

    int64_t m_rowCount;
    int64_t m_cursorRowCount;
    Support::tavro_wstring m_dynamicFunction;
    int32_t m_dynamicFunctionCode;
};

} // namespace ODBC
} // namespace Tavro
