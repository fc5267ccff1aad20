#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/SEOperatorID.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The formulas that give a derived value (an arithmetic result, a set
// operation's column) its precision, scale, lengths and column properties
// from its operands'.
class AEMetadataUtils
{
public:
    // Precision capped at 134 and scale capped at 37.
    static constexpr int16_t MAX_PRECISION = 134;
    static constexpr int16_t MAX_SCALE = 37;
    // The least scale of a quotient.
    static constexpr int16_t MIN_DIVISION_SCALE = 6;

    // The column size of a result of in_sqlType. Character and binary results
    // take the larger size for the set operators; a character concatenation
    // (SE_OP_ADD) takes the sum, at most the largest 32-bit size. Any other
    // operator on those types raises the invalid-argument error.
    static uint32_t CalcColumnSize(int16_t in_sqlType, bool in_isSigned, uint32_t in_leftSize, uint32_t in_rightSize,
                                   SEOperatorID in_operator);

    // Sets the result's octet length from its type and column size; a type
    // without one raises SE_ERR_INVALID_SQL_TYPE.
    static void CalcOctetLength(SEOperatorID in_operator, uint64_t in_size, const Support::SqlTypeMetadata* in_left,
                                const Support::SqlTypeMetadata* in_right, Support::SqlTypeMetadata* io_result);

    // The exact-numeric result's precision and scale from the operands'.
    static int16_t CalcPrecision(SEOperatorID in_operator, int16_t in_leftPrecision, int16_t in_rightPrecision,
                                 int16_t in_leftScale, int16_t in_rightScale);
    static int16_t CalcScale(SEOperatorID in_operator, int16_t in_leftPrecision, int16_t in_rightPrecision,
                             int16_t in_leftScale, int16_t in_rightScale);

    // Merges the operands' column properties (case sensitivity, uniqueness,
    // nullability, searchability, updatability, then the collation) into the
    // result. The type arguments are not read.
    static void CoerceColumnMetadata(SEOperatorID in_operator, int16_t in_sqlType, bool in_isSigned,
                                     const DSI::DSIColumnMetadata& in_left, const DSI::DSIColumnMetadata& in_right,
                                     DSI::DSIColumnMetadata& io_result);

    // The SQL-92 collation rules of a dyadic operator; a comparison
    // (SE_OP_COMPARISON) of values without a common collating sequence, or
    // two explicit and different collations, raise SE_ERR_INCOMP_COLLS.
    static void CoerceCollationMetadata(SEOperatorID in_operator, const DSI::DSIColumnMetadata& in_left,
                                        const DSI::DSIColumnMetadata& in_right, DSI::DSIColumnMetadata& io_result);
};

} // namespace SQLEngine
} // namespace Tavro
