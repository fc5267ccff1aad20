#include "SQLEngine/AETree/AESqlTypesLookupTable.h"

#include "AESqlTypesTables.inc"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AETree/AESqlTypesLookupTable";

constexpr int16_t SQL_TINYINT = -6;
constexpr int16_t SQL_SMALLINT = 5;
constexpr int16_t SQL_INTEGER = 4;
constexpr int16_t SQL_BIGINT = -5;
constexpr int16_t SQL_DECIMAL = 3;

// The operator of each lookup code; the comparison table (4) has none.
constexpr int32_t NO_OPERATOR = -2;
constexpr int32_t OPERATOR_OF_CODE[] = {SE_OP_ADD, SE_OP_SUBTRACT, SE_OP_DIVIDE, SE_OP_MULTIPLY,
                                        NO_OPERATOR, SE_OP_UNION, SE_OP_EXCEPT, SE_OP_INTERSECT};
constexpr int32_t CODE_COUNT = sizeof(OPERATOR_OF_CODE) / sizeof(OPERATOR_OF_CODE[0]);

Support::tavro_wstring TypeName(int16_t in_sqlType)
{
    return Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance()->GetStringForSqlType(in_sqlType);
}

// The next wider signed type of an unsigned integer operand.
int16_t WidenUnsigned(int16_t in_sqlType)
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

// The rules file holds the tables in code order; the comparison and
// set-operation tables are not among them yet.
size_t CheckedTable(AELookupTableCode in_code)
{
    if ((in_code < 0) || (static_cast<size_t>(in_code) >= AESqlTypesTables::TABLE_COUNT))
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return static_cast<size_t>(in_code);
}

} // namespace

int16_t AESqlTypesLookupTable::GetIndexForType(int16_t in_sqlType)
{
    using namespace AESqlTypesTables;
    const int8_t slot = ((in_sqlType < LOWEST_CODE) || (in_sqlType > HIGHEST_CODE))
                            ? int8_t(-1)
                            : SLOT_OF_CODE[in_sqlType - LOWEST_CODE];
    if (slot < 0)
    {
        SETHROW(SE_ERR_INVALID_SQL_TYPE, TypeName(in_sqlType), SOURCE_PATH, std::to_string(__LINE__));
    }
    return slot;
}

int16_t AESqlTypesLookupTable::GetEntry(AELookupTableCode in_code, int16_t in_leftType, bool in_isLeftUnsigned,
                                        int16_t in_rightType, bool in_isRightUnsigned)
{
    if (in_isLeftUnsigned != in_isRightUnsigned)
    {
        (in_isLeftUnsigned ? in_leftType : in_rightType) =
            WidenUnsigned(in_isLeftUnsigned ? in_leftType : in_rightType);
    }
    const int16_t leftSlot = GetIndexForType(in_leftType);
    const int16_t rightSlot = GetIndexForType(in_rightType);
    const int16_t entry = AESqlTypesTables::TABLES[CheckedTable(in_code)][leftSlot][rightSlot];
    if (AESqlTypesTables::INVALID_ENTRY == entry)
    {
        SETHROW(SE_ERR_INCOMP_BINARY_OPERAND_TYPES, TypeName(in_leftType), TypeName(in_rightType),
                GetStringForLUTCode(in_code));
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
    return Support::tavro_wstring(AESqlTypesTables::TABLE_TEXTS[CheckedTable(in_code)]);
}

SEOperatorID AESqlTypesLookupTable::LUTCodeToOperatorID(AELookupTableCode in_code)
{
    if ((in_code < 0) || (in_code >= CODE_COUNT) || (NO_OPERATOR == OPERATOR_OF_CODE[in_code]))
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return static_cast<SEOperatorID>(OPERATOR_OF_CODE[in_code]);
}

} // namespace SQLEngine
} // namespace Tavro
