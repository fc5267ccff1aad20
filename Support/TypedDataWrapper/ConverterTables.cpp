// The registration points of the converter families. Each family adds the
// builders of the pairs it converts to these functions; a pair without a
// builder is reported as an unsupported conversion. The SQL-to-C and C-to-SQL
// tables are filled in Conversions/SqlToCConverterTable.cpp and
// Conversions/CToSqlConverterTable.cpp from the data tables of their cells.

#include "Support/TypedDataWrapper/SqlConverterFactory.h"

namespace Tavro {
namespace Support {

void InitializeSqlToSqlConverterTable(SqlToSqlConverterTable&) {}

} // namespace Support
} // namespace Tavro
