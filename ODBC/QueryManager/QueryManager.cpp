/*
 * Serves fetches and column reads from the current result through a forward-only cursor that is
 * made at the first fetch. A derived manager supplies the result through GetCurrentResult and
 * handles cancels in DoCancelOperation. GetData and GetCursorRow assert that a cursor exists, so a
 * fetch must come first. After CloseCursor the next fetch builds a new cursor over whatever result
 * is current then.
 */
#include "ODBC/QueryManager.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IDriver.h"
#include "DSI/IStatement.h"
#include "ODBC/ForwardOnlyCursor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributes.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::AttributeData;
using Support::AutoPtr;
using Support::tavro_wstring;

QueryManager::QueryManager(Statement* in_statement)
    : m_statement(in_statement),
      m_rowsetSize(in_statement->GetDSIStatement()->GetProperty(DSI::DSI_STMT_ROWSET_SIZE)->GetUIntNativeValue())
{
}

// The cursor goes first: it reads the result the derived manager owns.
QueryManager::~QueryManager() = default;

void QueryManager::NotifyDoneWithResults() {}

bool QueryManager::MoveToNextResult()
{
    return false;
}

uint16_t QueryManager::GetNumParams()
{
    return 0;
}

void QueryManager::CancelOperation(bool in_fromCancel)
{
    DoCancelOperation(in_fromCancel);
}

int16_t QueryManager::FetchRowset(int16_t in_orientation, int64_t in_offset, uint64_t in_rowsetSize,
                                  uint16_t* out_rowStatuses, uint64_t* out_rowsFetched)
{
    if (!m_cursor.has_value())
    {
        InitializeCursor();
    }
    // The data store is told only when the size changes: with 10 in force, a second fetch of 10
    // skips this block and a fetch of 20 runs it once.
    if (in_rowsetSize != m_rowsetSize)
    {
        DSI::IStatement* dsiStatement = m_statement->GetDSIStatement();
        AutoPtr<AttributeData> value = AttributeData::MakeNewUIntNativeAttributeData(in_rowsetSize);
        AutoPtr<AttributeData> similar = dsiStatement->GetNewSimilarValue(DSI::DSI_STMT_ROWSET_SIZE, value.Get());
        // A null answer means there is no substitute, and the requested value itself is set.
        if (!similar.IsNull())
        {
            value = std::move(similar);
        }
        // Compared on the next fetch with what the application asked for,
        // whatever the data store holds.
        m_rowsetSize = in_rowsetSize;
        dsiStatement->SetProperty(DSI::DSI_STMT_ROWSET_SIZE, std::move(value));
    }
    return m_cursor->FetchRowset(static_cast<uint16_t>(in_orientation), in_offset, in_rowsetSize,
                                 m_statement->GetARD(), out_rowStatuses, out_rowsFetched);
}

void QueryManager::InitializeCursor()
{
    DSI::IResult* result = GetCurrentResult();
    // The SQL manager answers null before the first execution and after a failed one, so a fetch
    // then ends in this error instead of reading a missing result.
    if (nullptr == result)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"NoMoreDataToFetch")));
    }
    uint64_t cursorType = 0;
    uint64_t useBookmarks = 0;
    m_statement->GetAttributes()->GetCursorSettings(cursorType, useBookmarks);
    if (SQL_CURSOR_FORWARD_ONLY != cursorType)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidCursorType")));
    }
    const int16_t getDataMode =
        DSI::DSIDriverSingleton::GetDSIDriver()->GetProperty(DSI::DSI_DRIVER_GETDATA_ANY_ORDER)->GetInt16Value();
    TAVRO_ASSERT(!m_cursor.has_value());
    // The last argument is true unless the driver property is exactly 1; values of 0 and 2 both
    // give true.
    m_cursor.emplace(*m_statement, result, &m_statement->GetDiagManager(), SQL_UB_VARIABLE == useBookmarks,
                     1 != getDataMode);
}

bool QueryManager::IsLastFetchFloatingPointFree() const
{
    // With no cursor the answer is false, which keeps the caller's floating-point guard in use.
    return m_cursor.has_value() && m_cursor->IsLastFetchFloatingPointFree();
}

uint64_t QueryManager::GetCursorRow()
{
    TAVRO_ASSERT(m_cursor.has_value());
    return m_cursor->GetCurrentRow();
}

void QueryManager::GetData(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                           int64_t* out_lengthOrIndicator)
{
    TAVRO_ASSERT(m_cursor.has_value());
    m_cursor->GetData(m_statement->GetARD(), in_column, in_targetType, out_target, in_bufferLength,
                      out_lengthOrIndicator);
}

bool QueryManager::IsCursorOnValidRow() const
{
    return m_cursor.has_value() && (Cursor::IN_RESULT_SET == m_cursor->GetLocation());
}

void QueryManager::CloseCursor()
{
    // The IRD lets go of the result's columns before the cursor goes. The rowset size is kept, so
    // a new cursor with the same size does not set the property again.
    m_statement->GetIRD()->Reset();
    m_cursor.reset();
}

} // namespace ODBC
} // namespace Tavro
