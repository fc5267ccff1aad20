// The builders of the SQL-to-C cells of character columns into buffers that
// are not character buffers, made here once.

#include "Support/TypedDataWrapper/Conversions/TextResultFunctors.h"

namespace Tavro {
namespace Support {

void RegisterCharacterParseSqlToCCells(SqlToCConverterTable& io_table)
{
    RegisterSqlToCCells<SqlToCFamily::CHARACTER_PARSE>(io_table);
}

} // namespace Support
} // namespace Tavro
