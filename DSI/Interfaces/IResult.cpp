#include "DSI/IResult.h"

#include "DSI/ExecutedSQLInfo.h"
#include "Support/Exceptions/InternalErrors.h"

namespace Tavro {
namespace DSI {

IResult::~IResult() = default;

uint64_t IResult::GetRowCount()
{
    TAVROTHROW_INVALID_OPR(Support::tavro_wstring(L"GetRowCount()"));
}

DirectCellForm IResult::GetDirectCellForm(uint16_t)
{
    return DirectCellForm::NONE;
}

bool IResult::ReadFixedCell(uint16_t, void*)
{
    TAVROTHROW_INVALID_OPR(Support::tavro_wstring(L"ReadFixedCell()"));
}

bool IResult::ViewCellBytes(uint16_t, const void*&, uint64_t&)
{
    TAVROTHROW_INVALID_OPR(Support::tavro_wstring(L"ViewCellBytes()"));
}

bool IResult::GetRowCount(uint64_t& out_rowCount)
{
    if (!HasRowCount())
    {
        return false;
    }
    const uint64_t rowCount = GetRowCount();
    if (ROW_COUNT_UNKNOWN == rowCount)
    {
        return false;
    }
    out_rowCount = rowCount;
    return true;
}

const ExecutedSQLInfo& IResult::GetExecutedSQLInfo() const
{
    return ExecutedSQLInfo::UNKNOWN_STATEMENT;
}

} // namespace DSI
} // namespace Tavro
