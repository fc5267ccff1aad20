#pragma once

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class AEValueExpr;

// A value assigned to a column by a SET clause or a VALUES row: a numeric
// literal of another numeric type takes the column's type when the column is
// exact numeric (so that DECIMAL keeps its scale), else the type the
// comparison table gives the pair, column first; every other literal and
// value is left alone. A pair the table refuses raises
// SE_ERR_INCOMP_BINARY_OPERAND_TYPES.
void RetypeLiteralForColumn(const Support::SqlTypeMetadata& in_column, AEValueExpr& io_value);

} // namespace SQLEngine
} // namespace Tavro
