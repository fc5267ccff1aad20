/*
 * Runs an INSERT whose rows come from a relational source, once for each parameter set. The
 * constructor turns the column list into one write slot per table column, which says where in the
 * source row its value lies. Each parameter set then opens the source, pulls its rows one at a
 * time, appends a table row for each and copies the values in pieces. The batch object wraps these
 * steps and produces the results, either per set or one for all sets when coalesced.
 */
#include "SQLEngine/ETree/Statement/DML/ETDoInsert.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Statement/ETChunkedValueCopy.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/DML/ETDoInsert";

// Called among the arguments of m_batch, so the parts are checked before the constructor body
// moves them out. The insert columns are not required: null means that no column list was given.
uint16_t RequireParts(const ETDoInsert::Params& in_params)
{
    if (in_params.m_table.IsNull() || in_params.m_tableColumns.IsNull() || in_params.m_source.IsNull() ||
        in_params.m_memoryManager.IsNull() || (nullptr == in_params.m_isCanceled))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return in_params.m_table->GetColumnCount();
}

} // namespace

ETDoInsert::ETDoInsert(Params in_params)
    : m_batch(in_params.m_isCoalesced, std::move(in_params.m_requestedColumns), RequireParts(in_params)),
      m_rowCount(0),
      m_isExecuting(false),
      m_isCanceled(*in_params.m_isCanceled)
{
    m_table = std::move(in_params.m_table);
    m_tableColumns = std::move(in_params.m_tableColumns);
    m_insertColumns = std::move(in_params.m_insertColumns);
    m_source = std::move(in_params.m_source);
    m_memoryManager = std::move(in_params.m_memoryManager);
    // Must come last, since it reads the table, its columns and the insert columns from the
    // members just filled.
    InitDataRequests();
}

ETDoInsert::~ETDoInsert() = default;

size_t ETDoInsert::GetChildCount() const
{
    // The insert columns count as a child only when present, which matches GetChild throwing for
    // index 2 without them.
    return m_insertColumns.IsNull() ? 2 : 3;
}

ETNode* ETDoInsert::GetChild(size_t in_index)
{
    switch (in_index)
    {
    case 0:
        return m_table.Get();
    case 1:
        return m_source.Get();
    case 2:
        if (!m_insertColumns.IsNull())
        {
            return m_insertColumns.Get();
        }
        break;
    default:
        break;
    }
    SETHROW_INVALID_ARG_IN(SOURCE);
}

// Builds the map from table column to source position. For a table (A, B, C) and the list (C, A),
// targets is {2, 0}: slot 2 reads source position 0, slot 0 reads position 1, and slot 1 stays
// null, so B gets its default. Without a list every column reads the position equal to its own
// number.
void ETDoInsert::InitDataRequests()
{
    const uint16_t columnCount = m_table->GetColumnCount();
    m_dataRequests.clear();
    m_dataRequests.resize(columnCount);
    std::vector<uint16_t> targets;
    if (m_insertColumns.IsNull())
    {
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            targets.push_back(column);
        }
    }
    else
    {
        TAVRO_ASSERT(m_insertColumns->GetChildCount() <= columnCount);
        for (ETColumnRef* reference : m_insertColumns->ItemsAs<ETColumnRef>())
        {
            targets.push_back(reference->GetColumnNumber());
        }
    }
    for (uint16_t position = 0; position < targets.size(); ++position)
    {
        const uint16_t column = targets[position];
        Support::SqlTypeMetadata* const type = m_tableColumns->GetColumn(column)->GetMetadata();
        m_dataRequests[column].Attach(new Slot(type, position));
        m_dataRequests[column]->m_request.SetMaxSize(GetPieceSizeForWriting(*type));
        // Only a column with a declared length gets a rule; for the others the optional stays
        // empty and Insert skips the check.
        if (ETStoreLengthRule::AppliesTo(*type) && m_table->IsColumnLengthDeclared(column))
        {
            m_dataRequests[column]->m_lengthRule.emplace(type->GetEncoding(), type->GetLengthOrIntervalPrecision());
        }
    }
}

uint64_t ETDoInsert::GetAnnouncedRowCount(uint64_t in_numParamSets)
{
    uint64_t sourceRows = 0;
    const bool isKnown = m_source->GetRowCount(sourceRows);
    return GetBatchRowCount(isKnown, sourceRows, in_numParamSets);
}

void ETDoInsert::CloseInsertColumns()
{
    if (!m_insertColumns.IsNull())
    {
        m_insertColumns->Close();
    }
}

void ETDoInsert::DoBeginExecution(uint64_t in_numParamSets)
{
    // The second step undoes the first: the insert columns are closed again if the batch cannot
    // begin. m_isExecuting is set only after both succeeded.
    RunOrUndo(
        [&] {
            if (!m_insertColumns.IsNull())
            {
                m_insertColumns->Open();
            }
            // Only a coalesced batch is told the rows of all sets here. Otherwise the count is 0
            // and each set announces its own rows when it runs.
            m_batch.BeginExecution(*m_table, DSIExtResultSet::DSIEXT_DML_INSERT,
                                   m_batch.IsCoalesced() ? GetAnnouncedRowCount(in_numParamSets) : 0);
        },
        [&] { CloseInsertColumns(); });
    m_isExecuting = true;
}

Support::AutoPtr<DSI::IResult> ETDoInsert::DoExecuteCurrentParamSet()
{
    return m_batch.RunBudgetedParamSet(*m_memoryManager, *m_table, DSIExtResultSet::DSIEXT_DML_INSERT,
                                       GetAnnouncedRowCount(1), [&] {
                                           // The source is opened and closed within each set, so
                                           // every set reads it from the start, and the close also
                                           // follows an Insert that throws.
                                           m_source->Open(ETRelationalExpr::Context());
                                           RunThenCleanUp([&] { Insert(); }, [&] { m_source->Close(); });
                                       });
}

void ETDoInsert::Insert()
{
    ETRelationalExpr& source = *m_source;
    ETTable& table = *m_table;
    TAVRO_ASSERT(source.IsOpen());
    const uint16_t columnCount = table.GetColumnCount();
    TAVRO_ASSERT(m_dataRequests.size() == columnCount);
    const ETMoveRequest next(DSI::DSI_DIR_NEXT, 1);
    m_rowCount = 0;
    for (;;)
    {
        // The cancel flag and the query time-out of the call.
        CheckAndThrowIfCanceled(m_isCanceled);
        if (!source.Move(next))
        {
            return;
        }
        table.AppendRow();
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            Slot* const slot = m_dataRequests[column].Get();
            if (nullptr == slot)
            {
                // A null slot marks a column that the statement does not name; the last argument
                // asks for its default instead of a value.
                table.WriteData(column, nullptr, 0, true);
                continue;
            }
            const uint16_t position = slot->m_sourcePosition;
            std::optional<ETStoreLengthRule>& rule = slot->m_lengthRule;
            if (rule)
            {
                // The rule counts characters across the pieces of one value, so it has to be
                // restarted before each new value.
                rule->StartValue();
            }
            CopyValueInPieces(
                slot->m_request, [&](ETDataRequest& io_request) { return source.RetrieveData(position, io_request); },
                [&](Support::SqlData* in_data, int64_t in_offset, bool in_isDefault) {
                    if (rule && !in_isDefault)
                    {
                        // Runs before the write because it may shorten the piece by cutting blanks
                        // beyond the declared length. Defaults do not pass through it.
                        rule->CheckPiece(*in_data);
                    }
                    return table.WriteData(column, in_data, in_offset, in_isDefault);
                },
                -1, position + 1);
        }
        // Closes the row begun by AppendRow, after every column has been given a value or its
        // default.
        table.OnFinishRowUpdate();
        ++m_rowCount;
    }
}

Support::AutoPtr<DSI::IResult> ETDoInsert::DoEndExecution()
{
    return m_batch.EndExecution(*m_table, m_isExecuting, [&] { CloseInsertColumns(); });
}

} // namespace SQLEngine
} // namespace Tavro
