#include "driver/Core/DruneODBCSemantics.h"

#include "driver/DataEngine/DruneQueryExecutor.h"

namespace Tavro {
namespace Drune {

bool DruneODBCSemantics::HandleParameterSetStatuses(DSI::IQueryExecutor& in_executor, unsigned short* io_statuses,
                                                    unsigned short*, uint64_t)
{
    // Executors of the SQL engine (the statements it runs itself) keep the
    // ODBC layer's handling.
    DruneQueryExecutor* executor = dynamic_cast<DruneQueryExecutor*>(&in_executor);
    if ((nullptr != executor) && (nullptr != io_statuses))
    {
        executor->OnApplicationStatusArray();
    }
    return false;
}

} // namespace Drune
} // namespace Tavro
