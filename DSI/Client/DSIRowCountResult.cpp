#include "DSI/DSIRowCountResult.h"

#include "DSI/DSIException.h"

namespace Tavro {
namespace DSI {

using Support::DIAG_GENERAL_ERROR;

DSIRowCountResult::~DSIRowCountResult() = default;

void DSIRowCountResult::ThrowNotAResultSet()
{
    throw DSIException(DIAG_GENERAL_ERROR, L"CannotPerformCursorOrDataRetrievalOperationOnRowCountResult");
}

uint64_t DSIRowCountResult::BulkFetch(uint64_t, const std::vector<IBulkProcessor*>&)
{
    throw DSIException(DIAG_GENERAL_ERROR, L"FuncNotSupported");
}

void DSIRowCountResult::CloseCursor()
{
    ThrowNotAResultSet();
}

void DSIRowCountResult::SetDataNeeded(uint16_t, bool)
{
    ThrowNotAResultSet();
}

bool DSIRowCountResult::GetDataNeeded(uint16_t)
{
    ThrowNotAResultSet();
}

bool DSIRowCountResult::RetrieveData(uint16_t, Support::SqlData*, int64_t, int64_t)
{
    ThrowNotAResultSet();
}

void DSIRowCountResult::MarkCell(uint16_t)
{
    throw DSIException(DIAG_GENERAL_ERROR, L"CellmarkingNotSupported");
}

DSIResultType DSIRowCountResult::GetResultType()
{
    return ROW_COUNT;
}

IColumns* DSIRowCountResult::GetSelectColumns()
{
    return nullptr;
}

bool DSIRowCountResult::IsBulkFetchSupported(std::set<uint32_t>&)
{
    return false;
}

void DSIRowCountResult::SetCursorType(DSICursorType)
{
    ThrowNotAResultSet();
}

void DSIRowCountResult::SetFetchRowsetSize(uint64_t)
{
    ThrowNotAResultSet();
}

bool DSIRowCountResult::Move(DSIDirection, int64_t)
{
    ThrowNotAResultSet();
}

DSISimpleRowCountResult::DSISimpleRowCountResult(uint64_t in_rowCount)
    : m_rowCount(in_rowCount), m_hasRowCount(ROW_COUNT_UNKNOWN != in_rowCount)
{
}

DSISimpleRowCountResult::~DSISimpleRowCountResult() = default;

bool DSISimpleRowCountResult::HasRowCount()
{
    return m_hasRowCount;
}

bool DSISimpleRowCountResult::GetRowCount(uint64_t& out_rowCount)
{
    if (!m_hasRowCount)
    {
        return false;
    }
    out_rowCount = m_rowCount;
    return true;
}

void DSISimpleRowCountResult::SetRowCount(uint64_t in_rowCount)
{
    SetRowCount(in_rowCount, ROW_COUNT_UNKNOWN != in_rowCount);
}

void DSISimpleRowCountResult::SetRowCount(uint64_t in_rowCount, bool in_isKnown)
{
    m_rowCount = in_rowCount;
    m_hasRowCount = in_isKnown;
}

} // namespace DSI
} // namespace Tavro
