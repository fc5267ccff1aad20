// The registration points of the converter families. Each family adds the
// builders of the pairs it converts to these functions; a pair without a
// builder is reported as an unsupported conversion.

#include "Support/TypedDataWrapper/SqlConverterFactory.h"

namespace Tavro {
namespace Support {

void InitializeSqlToCConverterTable(SqlToCConverterTable&) {}

void InitializeCToSqlConverterTable(CToSqlConverterTable&) {}

void InitializeSqlToSqlConverterTable(SqlToSqlConverterTable&) {}

} // namespace Support
} // namespace Tavro
