#include "SQLEngine/ETree/Statement/DML/ETDMLBatch.h"

#include "SQLEngine/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/DML/ETDMLBatch";

} // namespace

uint64_t GetBatchRowCount(bool in_isKnown, uint64_t in_perSet, uint64_t in_numParamSets)
{
    uint64_t total = 0;
    if (!in_isKnown || __builtin_mul_overflow(in_perSet, in_numParamSets, &total))
    {
        return ET_UNKNOWN_ROW_COUNT;
    }
    return total;
}

ETDMLBatch::ETDMLBatch(bool in_isCoalesced, std::vector<uint16_t> in_requestedColumns, uint16_t in_columnCount)
    : m_isCoalesced(in_isCoalesced), m_requestedColumns(std::move(in_requestedColumns))
{
    for (const uint16_t column : m_requestedColumns)
    {
        if (column >= in_columnCount)
        {
            SETHROW_INVALID_ARG_IN(SOURCE);
        }
    }
}

void ETDMLBatch::BeginExecution(ETUpdatableRelationalExpr& io_target, DSIExtResultSet::DMLType in_type,
                                uint64_t in_rowCount)
{
    io_target.Open(ETRelationalExpr::Context());
    if (m_isCoalesced)
    {
        RunOrUndo([&] { Start(io_target, in_type, in_rowCount); }, [&] { io_target.Close(); });
    }
}

Support::AutoPtr<DSI::IResult> ETDMLBatch::FinishExecution(ETUpdatableRelationalExpr& io_target, bool in_isExecuting)
{
    TAVRO_ASSERT(io_target.IsOpen());
    if (in_isExecuting && m_isCoalesced)
    {
        return Finish(io_target);
    }
    return Support::AutoPtr<DSI::IResult>();
}

void ETDMLBatch::Start(ETUpdatableRelationalExpr& io_target, DSIExtResultSet::DMLType in_type, uint64_t in_rowCount)
{
    io_target.OnStartDMLBatch(in_type, in_rowCount, m_requestedColumns);
}

Support::AutoPtr<DSI::IResult> ETDMLBatch::Finish(ETUpdatableRelationalExpr& io_target)
{
    Support::AutoPtr<DSI::IResult> result = io_target.OnFinishDMLBatch();
    TAVRO_ASSERT(result.IsNull() == m_requestedColumns.empty());
    return result;
}

} // namespace SQLEngine
} // namespace Tavro
