// The registration of the number parameter rows: numeric structures, floats
// and doubles, and the C integers. Each row family is instantiated in a
// translation unit of its own so that no one unit builds every cell.
#pragma once

#include "Support/TypedDataWrapper/SqlConverterFactory.h"

namespace Tavro {
namespace Support {

/// Numeric structures, floats and doubles.
void RegisterExactAndApproximateCToSqlCells(CToSqlConverterTable& io_table);

/// The 8- and 16-bit integers.
void RegisterSmallIntegerCToSqlCells(CToSqlConverterTable& io_table);

/// The 32- and 64-bit integers.
void RegisterLargeIntegerCToSqlCells(CToSqlConverterTable& io_table);

} // namespace Support
} // namespace Tavro
