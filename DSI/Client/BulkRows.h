// The bulk builders of each source family, one translation unit per family
// (BulkRows*.cpp), so that no unit instantiates every converter.
#pragma once

#include "DSI/SqlToCBulkBuilders.h"

namespace Tavro {
namespace DSI {

/// CHAR to WLONGVARCHAR.
void RegisterCharacterBulkRows(SqlToCBulkBuilderTable& io_table);
/// BIT, the binary types, NUMERIC and DECIMAL.
void RegisterExactBitBinaryBulkRows(SqlToCBulkBuilderTable& io_table);
/// The 8- and 16-bit integers.
void RegisterNarrowIntegerBulkRows(SqlToCBulkBuilderTable& io_table);
/// The 32- and 64-bit integers.
void RegisterWideIntegerBulkRows(SqlToCBulkBuilderTable& io_table);
/// REAL, FLOAT, DOUBLE, DATE, TIME and TIMESTAMP.
void RegisterApproxDateTimeBulkRows(SqlToCBulkBuilderTable& io_table);
/// The thirteen intervals and GUID.
void RegisterIntervalGuidBulkRows(SqlToCBulkBuilderTable& io_table);

} // namespace DSI
} // namespace Tavro
