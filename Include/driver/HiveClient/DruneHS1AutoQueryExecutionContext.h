// The record of one HiveServer1 execution: the statement text, the result
// schema the server reported for it, and the way to the connection that ran
// it, so that its destruction can free the server's copy of the result.
#pragma once

#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"

#include <string>

namespace Apache {
namespace Hadoop {
namespace Hive {
class Schema;
} // namespace Hive
} // namespace Hadoop
} // namespace Apache

namespace Tavro {
namespace Drune {

class DruneSettings;

class DruneHS1AutoQueryExecutionContext : public DruneQueryExecutionContext
{
public:
    // in_backendCxn is the client's connection holder and must outlive the
    // context, as must the settings.
    DruneHS1AutoQueryExecutionContext(const std::string& in_query, const DruneStatement* in_statement,
                                      const std::atomic<bool>& in_cancelFlag, bool in_isExecuteOnly,
                                      _DruneResultSetSchema* in_schema, const std::string* in_untranslatedQuery,
                                      Support::AutoPtr<DruneHiveCxnPool::HS1CxnWrapper>& in_backendCxn,
                                      const DruneSettings& in_settings);

    // Sends clean for an executed statement on a server of Hive 0.8 or later
    // (unless DisableHS1QueryCleanup); a failure of clean is ignored, the
    // statement is over either way.
    ~DruneHS1AutoQueryExecutionContext() override;

    const std::string& GetStatement() const override { return m_query; }

    // Runs the untranslated text from now on.
    void UseUntranslatedQuery() { m_query = *m_untranslatedQuery; }

    // The server's result schema; null until getSchema answered.
    Support::AutoPtr<Apache::Hadoop::Hive::Schema> m_hiveSchema;

private:
    bool IsCleanupDue() const;

    std::string m_query;
    Support::AutoPtr<DruneHiveCxnPool::HS1CxnWrapper>* m_backendCxn;
    const DruneSettings* m_settings;
};

} // namespace Drune
} // namespace Tavro
