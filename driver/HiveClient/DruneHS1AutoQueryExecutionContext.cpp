#include "driver/HiveClient/DruneHS1AutoQueryExecutionContext.h"

#include "driver/Core/DruneSettings.h"

#include <thrift-generated/ThriftHive.h>

namespace Tavro {
namespace Drune {

DruneHS1AutoQueryExecutionContext::DruneHS1AutoQueryExecutionContext(
    const std::string& in_query, const DruneStatement* in_statement, const std::atomic<bool>& in_cancelFlag,
    bool in_isExecuteOnly, _DruneResultSetSchema* in_schema, const std::string* in_untranslatedQuery,
    Support::AutoPtr<DruneHiveCxnPool::HS1CxnWrapper>& in_backendCxn, const DruneSettings& in_settings)
    : DruneQueryExecutionContext(in_statement, in_cancelFlag, in_isExecuteOnly, in_schema, in_untranslatedQuery),
      m_query(in_query),
      m_backendCxn(&in_backendCxn),
      m_settings(&in_settings)
{
}

bool DruneHS1AutoQueryExecutionContext::IsCleanupDue() const
{
    // Only servers of Hive 0.8 or later free a query's result with clean.
    const bool isHive08OrLater = 0 != m_settings->m_hiveMajorVersion || m_settings->m_hiveMinorVersion >= 8;
    return m_hasExecuted && !m_backendCxn->IsNull() && nullptr != (*m_backendCxn)->GetCxn() &&
           !m_settings->m_disableHS1QueryCleanup && isHive08OrLater;
}

DruneHS1AutoQueryExecutionContext::~DruneHS1AutoQueryExecutionContext()
{
    if (!IsCleanupDue())
    {
        return;
    }
    try
    {
        (*m_backendCxn)->GetCxn()->clean();
    }
    catch (...)
    {
        // Nothing is left to report it to: the statement is being closed.
    }
}

} // namespace Drune
} // namespace Tavro
