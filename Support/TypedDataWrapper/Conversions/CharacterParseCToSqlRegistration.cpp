// The builders of the C-to-SQL cells of text parameters into columns that
// are not character columns, made here once.

#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/TextParameterFunctors.h"

namespace Tavro {
namespace Support {

void RegisterCharacterParseCToSqlCells(CToSqlConverterTable& io_table)
{
    RegisterCToSqlCells<CToSqlFamily::CHARACTER_PARSE>(io_table);
}

} // namespace Support
} // namespace Tavro
