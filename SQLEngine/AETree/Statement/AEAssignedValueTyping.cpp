#include "AEAssignedValueTyping.h"

#include "../AETypeUtilities.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/Value/AELiteral.h"

namespace Tavro {
namespace SQLEngine {

namespace {

bool IsNumeric(const Support::SqlDataTypeUtilities& in_utilities, int16_t in_sqlType)
{
    return in_utilities.IsIntegerType(in_sqlType) || in_utilities.IsExactNumericType(in_sqlType) ||
           in_utilities.IsApproximateNumericType(in_sqlType);
}

} // namespace

void RetypeLiteralForColumn(const Support::SqlTypeMetadata& in_column, AEValueExpr& io_value)
{
    if (AE_NT_VX_LITERAL != io_value.GetNodeType())
    {
        return;
    }
    AELiteral& literal = *io_value.GetAsLiteral();
    const Support::SqlTypeMetadata* own = literal.GetMetadata();
    TAVRO_ASSERT(own);
    const int16_t columnType = in_column.GetSqlType();
    const Support::SqlDataTypeUtilities& utilities = GetSqlTypeUtilities();
    if ((columnType == own->GetSqlType()) || !IsNumeric(utilities, columnType) ||
        !IsNumeric(utilities, own->GetSqlType()))
    {
        return;
    }
    const int16_t compared = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN, &in_column, own);
    literal.UpdateSqlType(utilities.IsExactNumericType(columnType) ? columnType : compared);
}

} // namespace SQLEngine
} // namespace Tavro
