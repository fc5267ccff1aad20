#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/SEOperatorID.h"
#include "SQLEngine/SESqlError.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
class IColumn;
} // namespace DSI

namespace SQLEngine {

class AERelationalExpr;
class AEValueExpr;
class ICoercionHandler;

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
    // The leading precision of a comparison's interval type when the two
    // sides do not lead with the same field.
    static constexpr uint64_t DEFAULT_INTERVAL_LEADING_PRECISION = 9;
    // A set operation's character result this long or longer is a long type.
    static constexpr uint64_t FIRST_LONG_SET_OPERATION_LENGTH = 256;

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

    // The precision and scale a comparison of in_sqlType works in: the
    // larger of the two, capped for exact numerics (the scale at the
    // comparison's precision).
    static int16_t CalcComparePrecision(int16_t in_sqlType, int16_t in_leftPrecision, int16_t in_rightPrecision);
    static int16_t CalcCompareScale(int16_t in_sqlType, int16_t in_precision, int16_t in_leftScale,
                                    int16_t in_rightScale);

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

    // The type both sides of a comparison are converted to, owned by the
    // caller. A side that is a character-string literal takes the other
    // side's type; otherwise the comparison table decides. Binary operands
    // raise SE_ERR_COMP_BIN_TYPES_NOT_SUPPORTED, a pair the table rejects
    // SE_ERR_INCOMP_BINARY_OPERAND_TYPES.
    static Support::AutoPtr<Support::SqlTypeMetadata> CoerceComparisonType(AEValueExpr* in_left,
                                                                            AEValueExpr* in_right);
    static Support::AutoPtr<Support::SqlTypeMetadata> CoerceComparisonType(Support::SqlTypeMetadata* in_left,
                                                                            Support::SqlTypeMetadata* in_right,
                                                                            bool in_isLeftCharLiteral,
                                                                            bool in_isRightCharLiteral);

    // A character marker compared in an integer type would lose the
    // fraction of its text ('3.5' read as 3): the comparison runs instead in
    // a DECIMAL holding every integer and the text's fraction.
    static void WidenForCharacterMarkers(const std::vector<AEValueExpr*>& in_operands,
                                         Support::AutoPtr<Support::SqlTypeMetadata>& io_type);

    // The signed column type of a set operation (in_code one of the three set
    // codes) over the two types, or null without raising when the set table
    // rejects the pair: the callers report it in their own words.
    static Support::AutoPtr<Support::SqlTypeMetadata> CoerceTypeMetadataSetOp(const Support::SqlTypeMetadata& in_left,
                                                                               const Support::SqlTypeMetadata& in_right,
                                                                               AELookupTableCode in_code);

    // The handler's answer for a set operator's type (null: the engine's
    // rules decide), and its adjustment of the merged column metadata.
    static Support::AutoPtr<Support::SqlTypeMetadata> CoerceTypeMetadataSetOpDSII(
        ICoercionHandler& in_handler, const Support::SqlTypeMetadata& in_left,
        const Support::SqlTypeMetadata& in_right, uint32_t in_leftSize, uint32_t in_rightSize,
        SEOperatorID in_operator);
    static void CoerceColumnMetadataSetOpDSII(ICoercionHandler& in_handler, const DSI::DSIColumnMetadata& in_left,
                                              const DSI::DSIColumnMetadata& in_right,
                                              DSI::DSIColumnMetadata& io_result, SEOperatorID in_operator);

    // The result columns of a set operation, named after the left operand's.
    // A column pair without a common type raises in_errorKind with both
    // columns' qualified names.
    static Support::AutoPtr<DSI::DSIResultSetColumns> GetMetadataColsForSetOperation(
        ICoercionHandler& in_handler, AERelationalExpr& in_left, AERelationalExpr& in_right,
        AELookupTableCode in_code, SESqlErrorType in_errorKind);

    // The common type and column metadata of a list of columns (CASE results,
    // UNPIVOT columns), which must not be empty; the results replace what the
    // holders held. A column without a common type raises
    // SE_ERR_INCOMP_COLUMN_TYPES with the types met so far.
    static void CoerceMetadataForUnion(ICoercionHandler& in_handler, const std::vector<DSI::IColumn*>& in_columns,
                                       Support::AutoPtr<Support::SqlTypeMetadata>& out_type,
                                       Support::AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata);
};

} // namespace SQLEngine
} // namespace Tavro
