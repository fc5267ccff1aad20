// The registration points of the converter families. Each family adds the
// builders of the pairs it converts to these functions; a pair without a
// builder is reported as an unsupported conversion. The SQL-to-C table is
// filled in Conversions/SqlToCConverterTable.cpp from the data table of its
// cells.

#include "Support/TypedDataWrapper/SqlConverterFactory.h"

namespace Tavro {
namespace Support {

void InitializeCToSqlConverterTable(CToSqlConverterTable&) {}

void InitializeSqlToSqlConverterTable(SqlToSqlConverterTable&) {}

} // namespace Support
} // namespace Tavro
