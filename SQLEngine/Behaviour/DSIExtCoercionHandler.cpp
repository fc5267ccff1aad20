#include "SQLEngine/DSIExtCoercionHandler.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

using Support::SqlTypeMetadata;

bool ICoercionHandler::TakesTextOfAnyLength(const SqlTypeMetadata&)
{
    return false;
}

int16_t ICoercionHandler::GetTextOfAnyLengthType()
{
    return SQL_VARCHAR;
}

uint32_t ICoercionHandler::GetTextOfAnyLengthColumnSize()
{
    return 0;
}

ICoercionHandler::TypeResult ICoercionHandler::CoerceNegateType(SqlTypeMetadata*)
{
    return TypeResult();
}

ICoercionHandler::TypeResult ICoercionHandler::CoerceAggrFunctionType(SEAggrFunctionID, SqlTypeMetadata*)
{
    return TypeResult();
}

void ICoercionHandler::CoerceAggrFunctionColumnMetadata(SEAggrFunctionID, const ColumnMetadata&, ColumnMetadata*) {}

ICoercionHandler::TypeResult ICoercionHandler::CoerceCastType(const Support::tavro_wstring&,
                                                              const std::vector<uint32_t>&)
{
    return TypeResult();
}

Support::tavro_wstring ICoercionHandler::GetTimeLiteralDate()
{
    return Support::tavro_wstring();
}

int16_t ICoercionHandler::GetIntegerLiteralType(unsigned long long)
{
    return 0;
}

int16_t ICoercionHandler::GetTimestampFractionDigits()
{
    return -1;
}

ICoercionHandler::TypeResult DSIExtCoercionHandler::CoerceComparisonType(SqlTypeMetadata*, SqlTypeMetadata*, uint32_t,
                                                                         uint32_t)
{
    return TypeResult();
}

ICoercionHandler::TypeResult DSIExtCoercionHandler::CoerceInType(SqlTypeMetadata*, const std::vector<SqlTypeMetadata*>&,
                                                                 uint32_t, const std::vector<uint32_t>&)
{
    return TypeResult();
}

ICoercionHandler::TypeResult DSIExtCoercionHandler::CoerceLikeType(SqlTypeMetadata*, SqlTypeMetadata*, uint32_t,
                                                                   uint32_t)
{
    return TypeResult();
}

void DSIExtCoercionHandler::CoerceLikeColumnMetadata(const ColumnMetadata&, const ColumnMetadata&,
                                                     const ColumnMetadata&, ColumnMetadata*)
{
}

// The binary operators and set operations all decline alike.
#define SE_DECLINING_COERCION(name)                                                                            \
    ICoercionHandler::TypeResult DSIExtCoercionHandler::Coerce##name##Type(SqlTypeMetadata*, SqlTypeMetadata*, \
                                                                           uint32_t, uint32_t)                 \
    {                                                                                                          \
        return TypeResult();                                                                                   \
    }                                                                                                          \
    void DSIExtCoercionHandler::Coerce##name##ColumnMetadata(const ColumnMetadata&, const ColumnMetadata&,     \
                                                             ColumnMetadata*)                                  \
    {                                                                                                          \
    }
SE_DECLINING_COERCION(Divide)
SE_DECLINING_COERCION(Minus)
SE_DECLINING_COERCION(Multiply)
SE_DECLINING_COERCION(Plus)
SE_DECLINING_COERCION(Union)
SE_DECLINING_COERCION(Except)
SE_DECLINING_COERCION(Intersect)
SE_DECLINING_COERCION(Other)
#undef SE_DECLINING_COERCION

} // namespace SQLEngine
} // namespace Tavro
