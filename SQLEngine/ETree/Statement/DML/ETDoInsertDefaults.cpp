/*
 * Runs an INSERT that gives every column its default, adding one row per parameter set. There is
 * no source to read, so each set only appends a row, asks the table for the default of each column
 * and finishes the row, while the batch object handles the results.
 */
#include "SQLEngine/ETree/Statement/DML/ETDoInsertDefaults.h"

#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Statement/ETChunkedValueCopy.h"
#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/DML/ETDoInsertDefaults";

// Checks the table before its first use and supplies the column count that m_batch needs, while
// the table is still in the parameters.
uint16_t RequireTable(const ETDoInsertDefaults::Params& in_params)
{
    if (in_params.m_table.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return in_params.m_table->GetColumnCount();
}

} // namespace

ETDoInsertDefaults::ETDoInsertDefaults(Params in_params)
    : m_batch(in_params.m_isCoalesced, std::move(in_params.m_requestedColumns), RequireTable(in_params))
{
    m_table = std::move(in_params.m_table);
}

ETDoInsertDefaults::~ETDoInsertDefaults() = default;

ETNode* ETDoInsertDefaults::GetChild(size_t in_index)
{
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return m_table.Get();
}

void ETDoInsertDefaults::DoBeginExecution(uint64_t in_numParamSets)
{
    // One set makes exactly one row, so the number of sets is also the number of rows: 5 sets
    // announce 5 rows.
    m_batch.BeginExecution(*m_table, DSIExtResultSet::DSIEXT_DML_INSERT, in_numParamSets);
}

Support::AutoPtr<DSI::IResult> ETDoInsertDefaults::DoExecuteCurrentParamSet()
{
    ETTable& table = *m_table;
    return m_batch.RunParamSet(table, DSIExtResultSet::DSIEXT_DML_INSERT, 1, [&] {
        table.AppendRow();
        const uint16_t columnCount = table.GetColumnCount();
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            // A true return is treated as truncation and ends the set with an error. The column is
            // reported counting from 1.
            if (table.WriteData(column, nullptr, 0, true))
            {
                ThrowRightDataTruncation(-1, column + 1);
            }
        }
        table.OnFinishRowUpdate();
    });
}

Support::AutoPtr<DSI::IResult> ETDoInsertDefaults::DoEndExecution()
{
    // Without an executing flag of its own: a coalesced batch is always open
    // here.
    bool isExecuting = true;
    return m_batch.EndExecution(*m_table, isExecuting);
}

} // namespace SQLEngine
} // namespace Tavro
