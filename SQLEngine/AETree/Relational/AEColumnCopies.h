#pragma once

#include "DSI/DSIResultSetColumns.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {
namespace Impl {

// A list owning one new column per column of the source, each with clones
// of the source column's SQL type and column metadata: a copy of a node
// that must not depend on the node it was copied from.
Support::AutoPtr<DSI::DSIResultSetColumns> CopyColumns(DSI::IColumns& in_source);
// One such column.
Support::AutoPtr<DSI::IColumn> CopyColumn(DSI::IColumn& in_source);

} // namespace Impl
} // namespace SQLEngine
} // namespace Tavro
