#include "driver/HiveClient/DruneQueryExecutionContext.h"

namespace Tavro {
namespace Drune {

const std::atomic<bool> WILL_NOT_CANCEL(false);

DruneQueryExecutionContext::DruneQueryExecutionContext(const DruneStatement* in_statement,
                                                       const std::atomic<bool>& in_cancelFlag,
                                                       bool in_isExecuteOnly, _DruneResultSetSchema* in_schema,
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

} // namespace Drune
} // namespace Tavro
