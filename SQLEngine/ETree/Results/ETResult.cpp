/*
 * Gives a result class its fallback behaviour. Bulk fetch is reported as unsupported and raises an
 * invalid-operation error if called anyway, the typed accessors raise the same error, and the
 * setters ignore their arguments.
 */
#include "SQLEngine/ETree/Results/ETResult.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Results/ETResult";

} // namespace

ETResult::~ETResult() = default;

uint64_t ETResult::BulkFetch(uint64_t, const std::vector<DSI::IBulkProcessor*>&)
{
    SETHROW_INVALID_OPR_IN("BulkFetch", SOURCE);
}

void ETResult::SetDataNeeded(uint16_t, bool) {}

bool ETResult::GetDataNeeded(uint16_t)
{
    // Every column counts as needed here, whatever SetDataNeeded was told before.
    return true;
}

bool ETResult::IsBulkFetchSupported(std::set<uint32_t>&)
{
    return false;
}

void ETResult::SetFetchRowsetSize(uint64_t) {}

ETProcedureResult* ETResult::GetAsProcedureResult()
{
    SETHROW_INVALID_OPR_IN("GetAsProcedureResult", SOURCE);
}

ETResultSet* ETResult::GetAsResultSet()
{
    SETHROW_INVALID_OPR_IN("GetAsResultSet", SOURCE);
}

ETRowCountResult* ETResult::GetAsRowCountResult()
{
    SETHROW_INVALID_OPR_IN("GetAsRowCountResult", SOURCE);
}

} // namespace SQLEngine
} // namespace Tavro
