/*
 * Stands for a result of type ROW_COUNT with no rows, no columns and no known count. Moves and
 * fetches find nothing at once, and the setters ignore their arguments.
 */
#include "driver/DataEngine/DruneRowCountResult.h"

namespace Tavro {
namespace Drune {

DruneRowCountResult::DruneRowCountResult() = default;

DruneRowCountResult::~DruneRowCountResult() = default;

uint64_t DruneRowCountResult::BulkFetch(uint64_t, const std::vector<DSI::IBulkProcessor*>&)
{
    return 0;
}

void DruneRowCountResult::CloseCursor() {}

void DruneRowCountResult::SetDataNeeded(uint16_t, bool) {}

bool DruneRowCountResult::GetDataNeeded(uint16_t)
{
    return false;
}

bool DruneRowCountResult::RetrieveData(uint16_t, Support::SqlData*, int64_t, int64_t)
{
    return false;
}

void DruneRowCountResult::MarkCell(uint16_t) {}

DSI::DSIResultType DruneRowCountResult::GetResultType()
{
    return DSI::ROW_COUNT;
}

// False although the type is ROW_COUNT: the type tells the kind of result, this whether a count is
// known, and GetRowCount answers unknown to match.
bool DruneRowCountResult::HasRowCount()
{
    return false;
}

uint64_t DruneRowCountResult::GetRowCount()
{
    return DSI::IResult::ROW_COUNT_UNKNOWN;
}

// Null, where DruneResultSetBase gives an empty column set for a row count, so callers must test
// it before use.
DSI::IColumns* DruneRowCountResult::GetSelectColumns()
{
    return nullptr;
}

bool DruneRowCountResult::IsBulkFetchSupported(std::set<uint32_t>&)
{
    return false;
}

void DruneRowCountResult::SetCursorType(DSI::DSICursorType) {}

void DruneRowCountResult::SetFetchRowsetSize(uint64_t) {}

bool DruneRowCountResult::Move(DSI::DSIDirection, int64_t)
{
    return false;
}

} // namespace Drune
} // namespace Tavro
