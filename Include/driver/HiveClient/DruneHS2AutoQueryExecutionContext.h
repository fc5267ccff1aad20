// The record of one HiveServer2 execution: the statement text and the
// server's reply that names the operation.
#pragma once

#include "driver/HiveClient/DruneQueryExecutionContext.h"

#include <thrift-generated/TCLIService_types.h>

#include <string>

namespace Tavro {
namespace Drune {

class DruneHS2AutoQueryExecutionContext : public DruneQueryExecutionContext
{
public:
    DruneHS2AutoQueryExecutionContext(const std::string& in_query, const DruneStatement* in_statement,
                                      const std::atomic<bool>& in_cancelFlag, bool in_isExecuteOnly,
                                      _DruneResultSetSchema* in_schema, const std::string* in_untranslatedQuery)
        : DruneQueryExecutionContext(in_statement, in_cancelFlag, in_isExecuteOnly, in_schema, in_untranslatedQuery),
          m_query(in_query)
    {
    }

    const std::string& GetStatement() const override { return m_query; }

    // The reply of ExecuteStatement: its status and operation handle.
    apache::hive::service::cli::thrift::TExecuteStatementResp m_executeResp;

private:
    std::string m_query;
};

} // namespace Drune
} // namespace Tavro
