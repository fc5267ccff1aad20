// The product's ODBC semantics: those of the driver-support library, and the
// product's executor learns, before each execution, that the application
// reads a status per parameter set.
#pragma once

#include "DriverSupport/DSODBCSemantics.h"

namespace Tavro {
namespace Drune {

class DruneODBCSemantics : public DriverSupport::DSODBCSemantics
{
public:
    // Tells a product executor that the application gave a status array;
    // the ODBC layer still keeps the statuses (false).
    bool HandleParameterSetStatuses(DSI::IQueryExecutor& in_executor, unsigned short* io_statuses,
                                    unsigned short* io_operations, uint64_t in_count) override;
};

} // namespace Drune
} // namespace Tavro
