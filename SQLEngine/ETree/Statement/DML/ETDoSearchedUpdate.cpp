/*
 * Runs an UPDATE with a search condition, or an upsert, once per parameter set. Each set rewinds
 * the target, opens the SET clauses and writes their values into every matching row. An upsert
 * that matches no row appends one instead, filled from the same clauses, with defaults in the
 * columns they do not name. Data requests are built once in the constructor and reused for all
 * rows.
 */
#include "SQLEngine/ETree/Statement/DML/ETDoSearchedUpdate.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "SQLEngine/ETree/Statement/DML/ETSearchedRows.h"
#include "SQLEngine/ETree/Statement/ETChunkedValueCopy.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/DML/ETDoSearchedUpdate";

// The column count is taken here, before the constructor body moves the target out of the
// parameters.
uint16_t RequireParts(const ETDoSearchedUpdate::Params& in_params)
{
    if (in_params.m_target.IsNull() || in_params.m_tableColumns.IsNull() || in_params.m_setClauses.IsNull() ||
        in_params.m_condition.IsNull() || in_params.m_memoryManager.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return in_params.m_target->GetColumnCount();
}

} // namespace

ETDoSearchedUpdate::ETDoSearchedUpdate(Params in_params)
    : m_batch(in_params.m_isCoalesced, std::move(in_params.m_requestedColumns), RequireParts(in_params)),
      m_isFiltering(IsFilteringCondition(*in_params.m_condition)),
      m_rowCount(ET_UNKNOWN_ROW_COUNT),
      m_isExecuting(false),
      m_isUpsert(in_params.m_isUpsert)
{
    m_target = std::move(in_params.m_target);
    m_setClauses = std::move(in_params.m_setClauses);
    m_condition = std::move(in_params.m_condition);
    m_memoryManager = std::move(in_params.m_memoryManager);
    // Needs m_setClauses in place. The table columns are used only during this call and are not
    // kept in a member by it.
    InitDataRequests(*in_params.m_tableColumns);
}

ETDoSearchedUpdate::~ETDoSearchedUpdate() = default;

ETNode* ETDoSearchedUpdate::GetChild(size_t in_index)
{
    switch (in_index)
    {
    case 0:
        return m_target.Get();
    case 1:
        return m_setClauses.Get();
    case 2:
        return m_condition.Get();
    default:
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

// Gives each column named by a SET clause a data request and lists the rest. With columns A, B, C
// and only B set, the request at index 1 is filled and m_unnamedColumns becomes {0, 2}.
void ETDoSearchedUpdate::InitDataRequests(DSI::IColumns& in_tableColumns)
{
    const uint16_t columnCount = in_tableColumns.GetColumnCount();
    TAVRO_ASSERT(0 < columnCount);
    m_dataRequests.clear();
    m_dataRequests.resize(columnCount);
    for (size_t i = 0; i < m_setClauses->GetChildCount(); ++i)
    {
        const uint16_t column = m_setClauses->GetNode(i)->GetColumnIndex();
        TAVRO_ASSERT(column < columnCount);
        Support::SqlTypeMetadata* const type = in_tableColumns.GetColumn(column)->GetMetadata();
        m_dataRequests[column].Attach(new ETDataRequest(type, true));
        m_dataRequests[column]->SetMaxSize(GetPieceSizeForWriting(*type));
    }
    m_unnamedColumns.clear();
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        if (m_dataRequests[column].IsNull())
        {
            m_unnamedColumns.push_back(column);
        }
    }
}

// Used both to begin the batch and to run each set, so the two calls name the same kind of
// operation.
DSIExtResultSet::DMLType ETDoSearchedUpdate::GetDMLType() const
{
    return m_isUpsert ? DSIExtResultSet::DSIEXT_DML_UPSERT : DSIExtResultSet::DSIEXT_DML_UPDATE;
}

void ETDoSearchedUpdate::DoBeginExecution(uint64_t)
{
    m_batch.BeginExecution(*m_target, GetDMLType(), ET_UNKNOWN_ROW_COUNT);
    m_isExecuting = true;
}

Support::AutoPtr<DSI::IResult> ETDoSearchedUpdate::DoExecuteCurrentParamSet()
{
    // Cleared before anything can throw, so a failed set does not show the count of the one
    // before.
    m_rowCount = 0;
    m_target->Reset();
    return m_batch.RunBudgetedParamSet(*m_memoryManager, *m_target, GetDMLType(), ET_UNKNOWN_ROW_COUNT, [&] {
        m_setClauses->Open();
        // The clauses are closed even when an update throws, so the next set can open them again.
        RunThenCleanUp([&] { UpdateMatchingRows(); }, [&] { m_setClauses->Close(); });
    });
}

void ETDoSearchedUpdate::UpdateMatchingRows()
{
    ETUpdatableRelationalExpr& target = *m_target;
    // Each matching row is bracketed by the start and finish calls, with all its SET values
    // written in between.
    m_rowCount = ForEachMatchingRow(target, *m_condition, m_isFiltering, [&] {
        target.OnStartRowUpdate();
        UpdateCurrentRow();
        target.OnFinishRowUpdate();
    });
    // Relies on the count just assigned. When 3 rows matched, nothing is appended; when none did,
    // one row is appended and the count becomes 1.
    if (m_isUpsert && (0 == m_rowCount))
    {
        target.AppendRow();
        UpdateCurrentRow();
        // An updated row keeps its other columns, but an appended one has no earlier values, so
        // each unnamed column is asked for its default.
        for (const uint16_t column : m_unnamedColumns)
        {
            target.WriteData(column, nullptr, 0, true);
        }
        target.OnFinishRowUpdate();
        m_rowCount = 1;
    }
}

// Shared by the update and the append, and works on whichever row the target is on. Clauses are
// written in list order, and the column number passed for errors is the clause's place counted
// from 1, not the table column.
void ETDoSearchedUpdate::UpdateCurrentRow()
{
    ETUpdatableRelationalExpr& target = *m_target;
    const size_t clauseCount = m_setClauses->GetChildCount();
    for (size_t i = 0; i < clauseCount; ++i)
    {
        ETSetClause& clause = *m_setClauses->GetNode(i);
        const uint16_t column = clause.GetColumnIndex();
        CopyValueInPieces(
            *m_dataRequests[column], [&](ETDataRequest& io_request) { return clause.RetrieveData(io_request); },
            [&](Support::SqlData* in_data, int64_t in_offset, bool in_isDefault) {
                return target.WriteData(column, in_data, in_offset, in_isDefault);
            },
            -2, static_cast<int32_t>(i + 1));
    }
}

Support::AutoPtr<DSI::IResult> ETDoSearchedUpdate::DoEndExecution()
{
    return m_batch.EndExecution(*m_target, m_isExecuting);
}

} // namespace SQLEngine
} // namespace Tavro
