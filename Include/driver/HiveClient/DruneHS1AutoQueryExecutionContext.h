// The record of one HiveServer1 execution: the statement text, run by
// the server's execute call.
#pragma once

#include "driver/HiveClient/DruneQueryExecutionContext.h"

#include <string>

namespace Tavro {
namespace Drune {

class DruneHS1AutoQueryExecutionContext : public DruneQueryExecutionContext
{
public:
    DruneHS1AutoQueryExecutionContext(const std::string& in_query, const DruneStatement* in_statement,
                                      const std::atomic<bool>& in_cancelFlag, bool in_isExecuteOnly,
                                      _DruneResultSetSchema* in_schema, const std::string* in_untranslatedQuery)
        : DruneQueryExecutionContext(in_statement, in_cancelFlag, in_isExecuteOnly, in_schema, in_untranslatedQuery),
          m_query(in_query)
    {
    }

    const std::string& GetStatement() const override { return m_query; }

private:
    std::string m_query;
};

} // namespace Drune
} // namespace Tavro
