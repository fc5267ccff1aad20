// The result of one execution of a statement on the server: the rows of its
// operation, read through the result-set base. A statement text that yields
// only a row count makes it a row-count result without columns.
#pragma once

#include "driver/DataEngine/DruneResultSetBase.h"

namespace Tavro {
namespace Drune {

class DruneResultSet : public DruneResultSetBase
{
public:
    // The context stays the query executor's, which keeps it alive longer
    // than this result.
    DruneResultSet(DruneQueryExecutionContext& in_context, DruneStatement& in_statement, DruneSettings& in_settings);
    // The same for a caller that has told already whether the context's
    // statement text yields only a row count.
    DruneResultSet(DruneQueryExecutionContext& in_context, DruneStatement& in_statement, DruneSettings& in_settings,
                   bool in_isRowCountResult);
    ~DruneResultSet() override;

    DSI::DSIResultType GetResultType() override;
    bool HasRowCount() override;

private:
    // Fixed at construction by the context's statement text.
    bool m_isRowCountResult;
};

} // namespace Drune
} // namespace Tavro
