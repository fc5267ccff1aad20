/*
 * Sets up the state that one query execution carries and, on demand, the per-row storage sized to
 * its result columns. The constructor makes sure that a schema is there, borrowed or owned, and
 * PrepareCurrentRowContext relies on that pointer when it reads the columns.
 */
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneCurrentRowPreparation.h"

#include "DSI/IColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace Drune {

// The context stores the address of the flag it is given, so a flag must outlive the context. This
// static one stays false throughout.
const std::atomic<bool> WILL_NOT_CANCEL(false);

DruneQueryExecutionContext::DruneQueryExecutionContext(const DruneStatement* in_statement,
                                                       const std::atomic<bool>& in_cancelFlag, bool in_isExecuteOnly,
                                                       _DruneResultSetSchema* in_schema,
                                                       const std::string* in_untranslatedQuery)
    : m_untranslatedQuery(in_untranslatedQuery ? new std::string(*in_untranslatedQuery) : nullptr),
      m_resultSetSchema(in_schema),
      m_hasExecuted(false),
      m_hasFetchedRows(false),
      m_isExecuteOnly(in_isExecuteOnly),
      m_cancelFlag(&in_cancelFlag),
      m_isSysEnvTableQuery(false),
      m_isLimitZeroQuery(false),
      m_skipLimitZeroQuery(false),
      m_hasMoreRows(true),
      m_statement(in_statement)
{
    // A caller's schema is only borrowed. Without one the context creates and owns its own, so
    // that later code can use m_resultSetSchema without a null test.
    if (nullptr == m_resultSetSchema)
    {
        m_ownedResultSetSchema.Attach(new _DruneResultSetSchema());
        m_resultSetSchema = m_ownedResultSetSchema.Get();
    }
}

// The members go in reverse order: the owned schema (with its learned
// columns), the untranslated query, the current-row context, then the
// retrievers in list order.
DruneQueryExecutionContext::~DruneQueryExecutionContext() = default;

void PrepareCurrentRowContext(DruneQueryExecutionContext& io_context)
{
    if (io_context.m_currentRowContext.IsNull())
    {
        io_context.m_currentRowContext.Attach(new DruneResultSetCurrentRowContext());
    }
    DruneResultSetCurrentRowContext& row = *io_context.m_currentRowContext;
    if (row.m_isPrepared)
    {
        return;
    }
    DSI::IColumns* columns = io_context.m_resultSetSchema->m_columns;
    // No column list counts as zero columns, which still marks the row as prepared.
    const uint16_t count = nullptr == columns ? 0 : columns->GetColumnCount();
    row.m_columnCount = count;
    row.m_cellInfos.resize(count);
    row.m_columnSqlTypes.clear();
    row.m_columnSqlTypes.reserve(count);
    for (uint16_t i = 0; i < count; ++i)
    {
        row.m_columnSqlTypes.push_back(columns->GetColumn(i)->GetMetadata()->GetTDWType());
    }
    // Set last, so that a throw halfway leaves the row unprepared and the next call fills the
    // cleared list again.
    row.m_isPrepared = true;
}

} // namespace Drune
} // namespace Tavro
