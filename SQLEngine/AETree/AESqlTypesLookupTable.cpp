#include "SQLEngine/AETree/AESqlTypesLookupTable.h"

#include "AETypeUtilities.h"
#include "SQLEngine/SENameConstants.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <string>

namespace Tavro {
namespace SQLEngine {

#include "AESqlTypesLookupTableData.inc"

namespace {

constexpr int16_t INVALID_ENTRY = -999;

const int16_t (*const TABLES[])[AESqlTypesLookupTable::AE_SLOT_COUNT] = {
    AESqlTypesLookupTable::s_binaryPlusTableHybrid,   AESqlTypesLookupTable::s_binaryMinusTableHybrid,
    AESqlTypesLookupTable::s_divisionTable,           AESqlTypesLookupTable::s_multiplicationTableHybrid,
    AESqlTypesLookupTable::s_booleanExprCoercionTableQEN, AESqlTypesLookupTable::s_setOprTable,
    AESqlTypesLookupTable::s_setOprTable,             AESqlTypesLookupTable::s_setOprTable};

bool IsKnownCode(AELookupTableCode in_code)
{
    return (AE_LTC_ADD <= in_code) && (in_code <= AE_LTC_INTERSECT);
}

// An unsigned operand meeting a signed one is looked up as the next wider
// signed type, which holds all its values.
int16_t Widened(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
        case SQL_TINYINT:
            return SQL_SMALLINT;
        case SQL_SMALLINT:
            return SQL_INTEGER;
        case SQL_INTEGER:
            return SQL_BIGINT;
        case SQL_BIGINT:
            return SQL_DECIMAL;
        default:
            return in_sqlType;
    }
}

} // namespace

const Support::SqlDataTypeUtilities& GetSqlTypeUtilities()
{
    if (Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::HasInstance())
    {
        return *Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance();
    }
    static const Support::SqlDataTypeUtilities s_default;
    return s_default;
}

int16_t AESqlTypesLookupTable::GetIndexForType(int16_t in_sqlType)
{
    const int32_t position = int32_t(in_sqlType) - FIRST_SLOTTED_CODE;
    if ((0 <= position) && (position < int32_t(sizeof(SLOT_BY_CODE))) && (0 <= SLOT_BY_CODE[position]))
    {
        return SLOT_BY_CODE[position];
    }
    SETHROW(SE_ERR_INVALID_SQL_TYPE, GetSqlTypeUtilities().GetStringForSqlType(in_sqlType),
            Support::Impl::SourceFileName(__FILE__), std::to_string(__LINE__));
}

int16_t AESqlTypesLookupTable::GetEntry(AELookupTableCode in_code, int16_t in_leftType, bool in_isLeftUnsigned,
                                        int16_t in_rightType, bool in_isRightUnsigned)
{
    if (in_isLeftUnsigned && !in_isRightUnsigned)
    {
        in_leftType = Widened(in_leftType);
    }
    else if (in_isRightUnsigned && !in_isLeftUnsigned)
    {
        in_rightType = Widened(in_rightType);
    }
    const int16_t leftSlot = GetIndexForType(in_leftType);
    const int16_t rightSlot = GetIndexForType(in_rightType);
    if (!IsKnownCode(in_code))
    {
        SETHROW_INVALID_ARG();
    }
    const int16_t entry = TABLES[in_code][leftSlot][rightSlot];
    if (INVALID_ENTRY == entry)
    {
        const Support::SqlDataTypeUtilities& utilities = GetSqlTypeUtilities();
        SETHROW(SE_ERR_INCOMP_BINARY_OPERAND_TYPES, utilities.GetStringForSqlType(in_leftType),
                utilities.GetStringForSqlType(in_rightType), GetStringForLUTCode(in_code));
    }
    return entry;
}

int16_t AESqlTypesLookupTable::GetEntry(AELookupTableCode in_code, const Support::SqlTypeMetadata* in_left,
                                        const Support::SqlTypeMetadata* in_right)
{
    TAVRO_ASSERT(in_left && in_right);
    return GetEntry(in_code, in_left->GetSqlType(), in_left->IsUnsigned(), in_right->GetSqlType(),
                    in_right->IsUnsigned());
}

Support::tavro_wstring AESqlTypesLookupTable::GetStringForLUTCode(AELookupTableCode in_code)
{
    static const SENameConstant* const texts[] = {&SE_ADD_STR,     &SE_SUBTRACT_STR, &SE_DIVIDE_STR,
                                                  &SE_MULTIPLY_STR, &SE_BOOLEAN_STR,  &SE_UNION_STR,
                                                  &SE_EXCEPT_STR,   &SE_INTERSECT_STR};
    if (!IsKnownCode(in_code))
    {
        SETHROW_INVALID_ARG();
    }
    return texts[in_code]->Get();
}

SEOperatorID AESqlTypesLookupTable::LUTCodeToOperatorID(AELookupTableCode in_code)
{
    switch (in_code)
    {
        case AE_LTC_ADD:
            return SE_OP_ADD;
        case AE_LTC_SUBTRACT:
            return SE_OP_SUBTRACT;
        case AE_LTC_DIVIDE:
            return SE_OP_DIVIDE;
        case AE_LTC_MULTIPLY:
            return SE_OP_MULTIPLY;
        case AE_LTC_UNION:
            return SE_OP_UNION;
        case AE_LTC_EXCEPT:
            return SE_OP_EXCEPT;
        case AE_LTC_INTERSECT:
            return SE_OP_INTERSECT;
        default:
            SETHROW_INVALID_ARG();
    }
}

} // namespace SQLEngine
} // namespace Tavro
