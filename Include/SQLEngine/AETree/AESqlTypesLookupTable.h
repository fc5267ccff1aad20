#pragma once

#include "SQLEngine/SEOperatorTypes.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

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

    // The slot of an SQL type code (the ODBC 2 date-time codes share their
    // ODBC 3 types' slots); another code raises SE_ERR_INVALID_SQL_TYPE.
    static int16_t GetIndexForType(int16_t in_sqlType);

    // The result type of the table for the operand types, after widening the
    // one unsigned operand when only one is unsigned. A pair the table does
    // not accept raises SE_ERR_INCOMP_BINARY_OPERAND_TYPES with both type
    // names and the table's text; a code above 7 the invalid-argument error.
    static int16_t GetEntry(AELookupTableCode in_code, int16_t in_leftType, bool in_isLeftUnsigned,
                            int16_t in_rightType, bool in_isRightUnsigned);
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
};

} // namespace SQLEngine
} // namespace Tavro
