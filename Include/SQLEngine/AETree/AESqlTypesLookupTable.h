#pragma once

#include "SQLEngine/SEOperatorID.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The tables of the lookup; division and multiplication are numbered the
// other way round from their operator identifiers.
enum AELookupTableCode : int32_t
{
    AE_LTC_ADD = 0,
    AE_LTC_SUBTRACT = 1,
    AE_LTC_DIVIDE = 2,
    AE_LTC_MULTIPLY = 3,
    AE_LTC_BOOLEAN = 4,
    AE_LTC_UNION = 5,
    AE_LTC_EXCEPT = 6,
    AE_LTC_INTERSECT = 7
};

// The SQL type that results when two typed operands meet: of binary plus and
// minus, multiplication and division, the common type of a comparison's two
// sides, and the column type of a set operation. The tables are generated
// from the rules file beside this class's source; they are constant data.
class AESqlTypesLookupTable
{
public:
    // The number of supported SQL types, each with its slot in every table.
    static constexpr int16_t AE_SLOT_COUNT = 36;
    // A table's entry for a pair the operation does not accept.
    static constexpr int16_t INVALID_ENTRY = -999;
    // The codes that have slots lie in [FIRST_SLOTTED_CODE, FIRST_SLOTTED_CODE
    // + SLOTTED_CODE_RANGE).
    static constexpr int16_t FIRST_SLOTTED_CODE = -11;
    static constexpr int16_t SLOTTED_CODE_RANGE = 125;

    // The slot of an SQL type code (the ODBC 2 date-time codes share their
    // ODBC 3 types' slots); another code raises SE_ERR_INVALID_SQL_TYPE.
    static int16_t GetIndexForType(int16_t in_sqlType);

    // The result type of the table for the operand types, after widening the
    // one unsigned operand when only one is unsigned. A pair the table does
    // not accept raises SE_ERR_INCOMP_BINARY_OPERAND_TYPES with both type
    // names and the table's text; a code above 7 the invalid-argument error.
    static int16_t GetEntry(AELookupTableCode in_code, int16_t in_leftType, bool in_isLeftUnsigned,
                            int16_t in_rightType, bool in_isRightUnsigned)
    {
        if (in_isLeftUnsigned && !in_isRightUnsigned)
        {
            in_leftType = WidenedForUnsigned(in_leftType);
        }
        else if (in_isRightUnsigned && !in_isLeftUnsigned)
        {
            in_rightType = WidenedForUnsigned(in_rightType);
        }
        // Both types are checked before the code, so an unsupported type is
        // reported first.
        const int16_t leftSlot = SlotOf(in_leftType);
        const int16_t rightSlot = SlotOf(in_rightType);
        if ((leftSlot < 0) || (rightSlot < 0) || (uint32_t(in_code) > uint32_t(AE_LTC_INTERSECT)))
        {
            ThrowInvalidLookup(in_code, in_leftType, in_rightType);
        }
        const int16_t entry = s_tables[in_code][leftSlot][rightSlot];
        if (INVALID_ENTRY == entry)
        {
            ThrowIncompatibleTypes(in_code, in_leftType, in_rightType);
        }
        return entry;
    }
    // The same with the types and signedness of both metadata (not null).
    static int16_t GetEntry(AELookupTableCode in_code, const Support::SqlTypeMetadata* in_left,
                            const Support::SqlTypeMetadata* in_right);

    // "binary plus" and the other operation texts of messages.
    static Support::tavro_wstring GetStringForLUTCode(AELookupTableCode in_code);
    // The operator of an arithmetic or set-operation table; the comparison
    // table and codes above 7 raise the invalid-argument error.
    static SEOperatorID LUTCodeToOperatorID(AELookupTableCode in_code);

    // Row-major, the left operand's slot first: the result's ODBC 3 code, or
    // -999 for a pair the operation does not accept.
    static const int16_t s_binaryPlusTableHybrid[AE_SLOT_COUNT][AE_SLOT_COUNT];
    static const int16_t s_binaryMinusTableHybrid[AE_SLOT_COUNT][AE_SLOT_COUNT];
    static const int16_t s_multiplicationTableHybrid[AE_SLOT_COUNT][AE_SLOT_COUNT];
    static const int16_t s_divisionTable[AE_SLOT_COUNT][AE_SLOT_COUNT];
    static const int16_t s_booleanExprCoercionTableQEN[AE_SLOT_COUNT][AE_SLOT_COUNT];
    static const int16_t s_setOprTable[AE_SLOT_COUNT][AE_SLOT_COUNT];

private:
    // The slot of each code from FIRST_SLOTTED_CODE on, -1 for a code without.
    static const int8_t s_slotByCode[SLOTTED_CODE_RANGE];
    // Indexed by AELookupTableCode.
    static const int16_t (*const s_tables[8])[AE_SLOT_COUNT];

    static int16_t SlotOf(int16_t in_sqlType)
    {
        const uint32_t position = uint32_t(int32_t(in_sqlType) - FIRST_SLOTTED_CODE);
        return (position < uint32_t(SLOTTED_CODE_RANGE)) ? s_slotByCode[position] : int16_t(-1);
    }

    // An unsigned operand meeting a signed one is looked up as the next
    // wider signed type, which holds all its values.
    static int16_t WidenedForUnsigned(int16_t in_sqlType);

    // The error of an unsupported type (left first) or else of the code.
    [[noreturn]] static void ThrowInvalidLookup(AELookupTableCode in_code, int16_t in_leftType, int16_t in_rightType);
    [[noreturn]] static void ThrowIncompatibleTypes(AELookupTableCode in_code, int16_t in_leftType,
                                                    int16_t in_rightType);
};

} // namespace SQLEngine
} // namespace Tavro
