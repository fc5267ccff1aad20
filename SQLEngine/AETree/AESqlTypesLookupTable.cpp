/*
 * Holds the type tables for binary and set operators, along with helpers that turn a type into a
 * table slot, widen integers and raise the errors of a failed lookup. The tables, the operator
 * texts and the operator identifiers are arrays indexed by the lookup code. All three must
 * therefore keep the order of that enumeration when a code is added or moved.
 */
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

// Division and multiplication come in the order of their codes; the three
// set operations share one table.
const int16_t (*const AESqlTypesLookupTable::s_tables[8])[AE_SLOT_COUNT] = {
    s_binaryPlusTableHybrid,      s_binaryMinusTableHybrid, s_divisionTable, s_multiplicationTableHybrid,
    s_booleanExprCoercionTableQEN, s_setOprTable,           s_setOprTable,   s_setOprTable};

const Support::SqlDataTypeUtilities& GetSqlTypeUtilities()
{
    // A registered instance takes precedence and is looked for on each call. The local static is a
    // fallback, built the first time it is needed.
    if (Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::HasInstance())
    {
        return *Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance();
    }
    static const Support::SqlDataTypeUtilities s_default;
    return s_default;
}

int16_t LongCharacterFormOf(int16_t in_sqlType)
{
    // Narrow and wide characters stay apart. Types that are already long, or not character types,
    // come back unchanged.
    switch (in_sqlType)
    {
    case SQL_CHAR:
    case SQL_VARCHAR:
        return SQL_LONGVARCHAR;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        return SQL_WLONGVARCHAR;
    default:
        return in_sqlType;
    }
}

int16_t AESqlTypesLookupTable::GetIndexForType(int16_t in_sqlType)
{
    const int16_t slot = SlotOf(in_sqlType);
    // A negative slot marks a type that the tables do not cover; it must not be used as an index.
    if (slot < 0)
    {
        SETHROW(SE_ERR_INVALID_SQL_TYPE, GetSqlTypeUtilities().GetStringForSqlType(in_sqlType),
                Support::Impl::SourceFileName(__FILE__), std::to_string(__LINE__));
    }
    return slot;
}

int16_t AESqlTypesLookupTable::GetEntry(AELookupTableCode in_code, const Support::SqlTypeMetadata* in_left,
                                        const Support::SqlTypeMetadata* in_right)
{
    TAVRO_ASSERT(in_left && in_right);
    // Only the type and the signedness of each side take part in the lookup.
    return GetEntry(in_code, in_left->GetSqlType(), in_left->IsUnsigned(), in_right->GetSqlType(),
                    in_right->IsUnsigned());
}

Support::tavro_wstring AESqlTypesLookupTable::GetStringForLUTCode(AELookupTableCode in_code)
{
    static const SENameConstant* const texts[] = {&SE_ADD_STR,      &SE_SUBTRACT_STR, &SE_DIVIDE_STR,
                                                  &SE_MULTIPLY_STR, &SE_BOOLEAN_STR,  &SE_UNION_STR,
                                                  &SE_EXCEPT_STR,   &SE_INTERSECT_STR};
    // The range is checked before the code is used as an array index.
    if ((in_code < AE_LTC_ADD) || (AE_LTC_INTERSECT < in_code))
    {
        SETHROW_INVALID_ARG();
    }
    return texts[in_code]->Get();
}

SEOperatorID AESqlTypesLookupTable::LUTCodeToOperatorID(AELookupTableCode in_code)
{
    // The comparison table has no operator of its own.
    static const SEOperatorID operators[] = {SE_OP_ADD,        SE_OP_SUBTRACT, SE_OP_DIVIDE, SE_OP_MULTIPLY,
                                             SE_OP_COMPARISON, SE_OP_UNION,    SE_OP_EXCEPT, SE_OP_INTERSECT};
    // The comparison entry is never returned, but it keeps the later entries in step with their
    // codes. Without it, union would yield SE_OP_EXCEPT.
    if ((in_code < AE_LTC_ADD) || (AE_LTC_INTERSECT < in_code) || (AE_LTC_BOOLEAN == in_code))
    {
        SETHROW_INVALID_ARG();
    }
    return operators[in_code];
}

int16_t AESqlTypesLookupTable::WidenedForUnsigned(int16_t in_sqlType)
{
    // An unsigned integer can exceed the signed type of its own width, so the next wider type is
    // chosen: an unsigned TINYINT reaches 255, which SMALLINT holds and a signed TINYINT does not.
    // BIGINT has no wider integer type here and goes to DECIMAL.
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

void AESqlTypesLookupTable::ThrowInvalidLookup(AELookupTableCode in_code, int16_t in_leftType, int16_t in_rightType)
{
    // These calls are made for their exceptions, and the results are dropped. A type without a
    // slot raises with its name, the left one first. If both types have slots, the code itself
    // must be out of range, as the assertion states.
    GetIndexForType(in_leftType);
    GetIndexForType(in_rightType);
    TAVRO_ASSERT((in_code < AE_LTC_ADD) || (AE_LTC_INTERSECT < in_code));
    SETHROW_INVALID_ARG();
}

void AESqlTypesLookupTable::ThrowIncompatibleTypes(AELookupTableCode in_code, int16_t in_leftType,
                                                   int16_t in_rightType)
{
    const Support::SqlDataTypeUtilities& utilities = GetSqlTypeUtilities();
    // The code must be a valid one, because GetStringForLUTCode raises its own error for any
    // other.
    SETHROW(SE_ERR_INCOMP_BINARY_OPERAND_TYPES, utilities.GetStringForSqlType(in_leftType),
            utilities.GetStringForSqlType(in_rightType), GetStringForLUTCode(in_code));
}

} // namespace SQLEngine
} // namespace Tavro
