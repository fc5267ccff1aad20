// The builders of the SQL-to-C cells of binary and GUID values, made here
// once.

#include "Support/TypedDataWrapper/Conversions/BinaryAndGuidFunctors.h"

namespace Tavro {
namespace Support {

void RegisterBinaryAndGuidSqlToCCells(SqlToCConverterTable& io_table)
{
    RegisterSqlToCCells<SqlToCFamily::BINARY_AND_GUID>(io_table);
}

} // namespace Support
} // namespace Tavro
