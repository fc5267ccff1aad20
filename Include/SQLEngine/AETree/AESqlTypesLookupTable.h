#pragma once

#include "SQLEngine/SEOperatorID.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// Selects a result-type table.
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

// The type that results where two typed operands meet, read from constant
// tables generated from their rules (AETree/AESqlTypesRules.txt) and indexed
// by the slots of the operands' SQL types. Operand order matters.
class AESqlTypesLookupTable
{
public:
    // The slot of an SQL type code; a type without one raises
    // SE_ERR_INVALID_SQL_TYPE.
    static int16_t GetIndexForType(int16_t in_sqlType);

    // The result SQL type code of the table of in_code. When exactly one
    // operand is unsigned, it is first looked up as the next wider signed
    // type. A pair the table refuses raises SE_ERR_INCOMP_BINARY_OPERAND_TYPES
    // with both type names and the table's operation text.
    static int16_t GetEntry(AELookupTableCode in_code, int16_t in_leftType, bool in_isLeftUnsigned,
                            int16_t in_rightType, bool in_isRightUnsigned);
    static int16_t GetEntry(AELookupTableCode in_code, const Support::SqlTypeMetadata* in_left,
                            const Support::SqlTypeMetadata* in_right);

    // The operation text of a table ("binary plus" and so on).
    static Support::tavro_wstring GetStringForLUTCode(AELookupTableCode in_code);

    // The operator of a table's code for the metadata formulas; the
    // comparison table has none.
    static SEOperatorID LUTCodeToOperatorID(AELookupTableCode in_code);
};

} // namespace SQLEngine
} // namespace Tavro
