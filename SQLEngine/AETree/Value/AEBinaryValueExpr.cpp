/*
 * Works out the type and column metadata of an expression with two operands. InitializeMetadata
 * asks the coercion handler for the result type first and falls back to the engine's lookup table,
 * through ComputeTableMetadata, when the handler returns null. A NULL operand bypasses both and
 * passes on the other operand's metadata. After the type is set, the engine and then the handler
 * fill the column metadata, so the type must be in place before either runs. DoUpdateMetadata
 * repeats the work when the table's answer no longer matches the type held.
 */
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

#include "../AETypeUtilities.h"

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SqlTypeMetadata;

namespace {

const char* const SOURCE_PATH = "AETree/Value/AEBinaryValueExpr";

// A character concatenation this long or longer is a long type.
constexpr uint32_t FIRST_LONG_CONCATENATION = 4097;
// The leading precision of an interval result.
constexpr uint64_t INTERVAL_RESULT_LEADING_PRECISION = 9;

// The handler's operations of each arithmetic lookup code, by code.
struct CoercionOperations
{
    // A null result is allowed and means that the handler has no type for the pair;
    // InitializeMetadata then turns to the lookup table.
    ICoercionHandler::TypeResult (ICoercionHandler::*m_type)(SqlTypeMetadata*, SqlTypeMetadata*, uint32_t,
                                                             uint32_t);
    void (ICoercionHandler::*m_columnMetadata)(const DSI::DSIColumnMetadata&, const DSI::DSIColumnMetadata&,
                                               DSI::DSIColumnMetadata*);
};

// The code itself is the index, so the rows must stay in the numeric order of the codes, starting
// with AE_LTC_ADD at zero. A reordered row would silently call the wrong operation.
constexpr CoercionOperations OPERATIONS_OF_CODE[] = {
    {&ICoercionHandler::CoercePlusType, &ICoercionHandler::CoercePlusColumnMetadata},         // AE_LTC_ADD
    {&ICoercionHandler::CoerceMinusType, &ICoercionHandler::CoerceMinusColumnMetadata},       // AE_LTC_SUBTRACT
    {&ICoercionHandler::CoerceDivideType, &ICoercionHandler::CoerceDivideColumnMetadata},     // AE_LTC_DIVIDE
    {&ICoercionHandler::CoerceMultiplyType, &ICoercionHandler::CoerceMultiplyColumnMetadata}, // AE_LTC_MULTIPLY
};

const CoercionOperations& OperationsOf(AELookupTableCode in_code)
{
    // The range check comes before the array is indexed, so a code outside the four arithmetic
    // ones raises instead of reading past the table.
    if ((in_code < AE_LTC_ADD) || (in_code > AE_LTC_MULTIPLY))
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return OPERATIONS_OF_CODE[in_code];
}

const Support::SqlDataTypeUtilities& TypeUtilities()
{
    return *Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance();
}

bool IsNumeric(const SqlTypeMetadata& in_type)
{
    return in_type.IsIntegerType() || in_type.IsApproximateNumericType() || in_type.IsExactNumericType();
}

// Takes both the ODBC 3 code and the older ODBC 2 code, as metadata may carry either.
bool IsTimestamp(int16_t in_sqlType)
{
    return (SQL_TYPE_TIMESTAMP == in_sqlType) || (SQL_TIMESTAMP == in_sqlType);
}

bool IsDateOrTimestamp(int16_t in_sqlType)
{
    return IsTimestamp(in_sqlType) || (SQL_TYPE_DATE == in_sqlType) || (SQL_DATE == in_sqlType);
}

// An interval meeting a number or a BIT in a product or a quotient.
bool IsIntervalByNumber(AELookupTableCode in_code, const SqlTypeMetadata& in_left, const SqlTypeMetadata& in_right)
{
    // Sums and differences never qualify. An interval times 3 and 3 times an interval both do,
    // because the operands are tested in either order.
    if ((AE_LTC_DIVIDE != in_code) && (AE_LTC_MULTIPLY != in_code))
    {
        return false;
    }
    auto isNumberOrBit = [](const SqlTypeMetadata& in_type) {
        return IsNumeric(in_type) || (SQL_BIT == in_type.GetSqlType());
    };
    return (in_left.IsIntervalType() && isNumberOrBit(in_right)) || (in_right.IsIntervalType() && isNumberOrBit(in_left));
}

// The type an operand of arithmetic takes part with: a marker described by
// a TINYINT or SMALLINT beside it as an INT, since the value an application
// binds to it reaches the computation as an INT (SQL_C_LONG's type, and the
// integer literal it is written as); the description of the result then
// holds what the execution returns.
AutoPtr<SqlTypeMetadata> ArithmeticOperandType(AEValueExpr& in_operand, AELookupTableCode in_code)
{
    const SqlTypeMetadata& type = *in_operand.GetReadOnlyMetadata();
    const bool arithmetic = (AE_LTC_ADD == in_code) || (AE_LTC_SUBTRACT == in_code) ||
                            (AE_LTC_MULTIPLY == in_code) || (AE_LTC_DIVIDE == in_code);
    const bool narrow = (SQL_TINYINT == type.GetSqlType()) || (SQL_SMALLINT == type.GetSqlType());
    // Only a marker is widened. For a SMALLINT marker plus a SMALLINT column the handler is asked
    // about INTEGER and SMALLINT; the column keeps its own type.
    if (!arithmetic || !narrow || (AE_NT_VX_PARAMETER != in_operand.GetNodeType()))
    {
        // Either path returns a new object owned by the caller, so the operand's own metadata is
        // left as it is.
        return type.Clone();
    }
    return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
        SQL_INTEGER, type.IsUnsigned(), Support::TDW_BUFFER_OWNED);
}

} // namespace

// Chooses the handler's type operation by code and raises for a code that has none. The caller
// owns the result and must check it for null.
AutoPtr<SqlTypeMetadata> DSIICoerceType(ICoercionHandler* in_handler, const SqlTypeMetadata& in_left,
                                        const SqlTypeMetadata& in_right, uint32_t in_leftSize, uint32_t in_rightSize,
                                        AELookupTableCode in_code)
{
    // The handler's interface takes the types unqualified; it only reads them.
    return (in_handler->*OperationsOf(in_code).m_type)(const_cast<SqlTypeMetadata*>(&in_left),
                                                       const_cast<SqlTypeMetadata*>(&in_right), in_leftSize,
                                                       in_rightSize);
}

// The result is changed in place, so what it holds before the call is the starting point for the
// handler.
void DSIICoerceColumnMetadata(ICoercionHandler* in_handler, const DSI::DSIColumnMetadata& in_left,
                              const DSI::DSIColumnMetadata& in_right, DSI::DSIColumnMetadata& io_result,
                              AELookupTableCode in_code)
{
    (in_handler->*OperationsOf(in_code).m_columnMetadata)(in_left, in_right, &io_result);
}

// Leaves the result type unset, since that depends on a lookup code the constructor is not given.
// InitializeMetadata has to run before the type is read.
AEBinaryValueExpr::AEBinaryValueExpr(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
                                     Support::SharedPtr<AEValueExpr> in_right)
    : AEBinaryValueOperands(std::move(in_left), std::move(in_right)),
      m_coercionHandler(in_coercionHandler),
      m_convertOperands(true)
{
    if (nullptr == in_coercionHandler)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    // Read through the getters because the parameters were moved into the base and no longer hold
    // the operands. One marker on either side, however deep the operand reports it, marks the
    // whole expression.
    SetHasDynamicParameter(GetLeftOperand()->HasDynamicParameter() || GetRightOperand()->HasDynamicParameter());
}

// Gives a numeric literal the type its neighbour calls for. The order of choice is the handler's
// numeric result type, then the other operand's type if that is exact numeric, then the table's
// entry. With no handler type, an INTEGER literal beside a DECIMAL column becomes DECIMAL.
void AEBinaryValueExpr::UpdateLiteralMetadata(AELookupTableCode in_code, const SqlTypeMetadata* in_driverType)
{
    AEValueExpr* left = GetLeftOperand();
    AEValueExpr* right = GetRightOperand();
    const bool isLeftLiteral = AE_NT_VX_LITERAL == left->GetNodeType();
    if (!isLeftLiteral && (AE_NT_VX_LITERAL != right->GetNodeType()))
    {
        return;
    }
    // Read only: a literal sharing its type keeps sharing it.
    const SqlTypeMetadata* leftType = left->GetReadOnlyMetadata();
    const SqlTypeMetadata* rightType = right->GetReadOnlyMetadata();
    TAVRO_ASSERT(leftType && rightType);
    // Equal types need no change, and a literal beside text, a date or an interval keeps the type
    // it was written with.
    if ((leftType->GetSqlType() == rightType->GetSqlType()) || !IsNumeric(*leftType) || !IsNumeric(*rightType))
    {
        return;
    }
    // With two literals of different numeric types only the left one is retyped; the right one
    // then counts as the other operand.
    AELiteral* literal = isLeftLiteral ? left->GetAsLiteral() : right->GetAsLiteral();
    // A handler type that is not numeric cannot serve as the literal's type, so that case goes on
    // to the table.
    if ((nullptr != in_driverType) && IsNumeric(*in_driverType))
    {
        literal->UpdateSqlType(in_driverType->GetSqlType());
        return;
    }
    const int16_t entry = AESqlTypesLookupTable::GetEntry(in_code, leftType, rightType);
    const SqlTypeMetadata* other = isLeftLiteral ? rightType : leftType;
    literal->UpdateSqlType(other->IsExactNumericType() ? other->GetSqlType() : entry);
}

// Sets the type, the column metadata and the NULL flag from the current operands. The steps depend
// on each other: handler, literal, type, column metadata, unbounded length.
void AEBinaryValueExpr::InitializeMetadata(AELookupTableCode in_code)
{
    AEValueExpr* left = GetLeftOperand();
    AEValueExpr* right = GetRightOperand();
    // The data source is asked about the operands as written: a literal
    // retyped by the engine's table first would hide an integer from it.
    AutoPtr<SqlTypeMetadata> driverType;
    // A NULL operand keeps the handler out of it, and driverType stays null.
    if (!left->IsNullValue() && !right->IsNullValue())
    {
        driverType = DSIICoerceType(m_coercionHandler, *ArithmeticOperandType(*left, in_code),
                                    *ArithmeticOperandType(*right, in_code), left->GetColumnSize(),
                                    right->GetColumnSize(), in_code);
    }
    UpdateLiteralMetadata(in_code, driverType.Get());
    // Fetched only after UpdateLiteralMetadata, which may have changed the type of one operand.
    const SqlTypeMetadata* leftType = left->GetReadOnlyMetadata();
    const SqlTypeMetadata* rightType = right->GetReadOnlyMetadata();

    if (left->IsNullValue() || right->IsNullValue())
    {
        // Two NULL operands give the right one's metadata.
        AEValueExpr* source = left->IsNullValue() ? right : left;
        SetIsNullValue(true);
        // Cloned because the expression owns its metadata apart from the operand's.
        SetMetadata(source->GetReadOnlyMetadata()->Clone());
        SetColumnMetadata(source->GetReadOnlyColumnMetadata()->Clone());
        return;
    }

    if (driverType.IsNull())
    {
        ComputeTableMetadata(in_code, *leftType, *rightType);
    }
    else
    {
        // The move empties driverType, so the code below reads the type back through
        // GetOwnMetadata.
        SetMetadata(std::move(driverType));
    }

    const SEOperatorID op = AESqlTypesLookupTable::LUTCodeToOperatorID(in_code);
    const SqlTypeMetadata* result = GetOwnMetadata();
    const DSI::DSIColumnMetadata& leftColumn = *left->GetReadOnlyColumnMetadata();
    const DSI::DSIColumnMetadata& rightColumn = *right->GetReadOnlyColumnMetadata();
    // The engine fills the column metadata first and the handler adjusts the same object
    // afterwards. Swapping the two calls would let the engine overwrite the handler's choices.
    AEMetadataUtils::CoerceColumnMetadata(op, result->GetSqlType(), !result->IsUnsigned(), leftColumn, rightColumn,
                                          GetOwnColumnMetadata());
    DSIICoerceColumnMetadata(m_coercionHandler, leftColumn, rightColumn, GetOwnColumnMetadata(), in_code);
    KeepUnboundedLength();
}

// Text joined with text of any length (a marker bound so) is of any length:
// what holds its values keeps each whole.
void AEBinaryValueExpr::KeepUnboundedLength()
{
    SqlTypeMetadata* result = GetOwnMetadata();
    if ((nullptr == result) || !result->IsCharacterOrBinaryType())
    {
        return;
    }
    const bool isUnbounded = GetLeftOperand()->GetReadOnlyMetadata()->IsLengthUnbounded() ||
                             GetRightOperand()->GetReadOnlyMetadata()->IsLengthUnbounded();
    result->SetIsLengthUnbounded(isUnbounded);
}

// Builds the result from the lookup table when the handler gave no type. The table's entry picks
// one of three ways to find precision and length: exact numeric, interval, or everything else.
void AEBinaryValueExpr::ComputeTableMetadata(AELookupTableCode in_code, const SqlTypeMetadata& in_left,
                                             const SqlTypeMetadata& in_right)
{
    int16_t entry = AESqlTypesLookupTable::GetEntry(in_code, &in_left, &in_right);
    const SEOperatorID op = AESqlTypesLookupTable::LUTCodeToOperatorID(in_code);
    const int16_t leftSqlType = in_left.GetSqlType();
    const int16_t rightSqlType = in_right.GetSqlType();

    if (in_left.IsDatetimeType() || IsDateOrTimestamp(rightSqlType) || IsIntervalByNumber(in_code, in_left, in_right))
    {
        // The constructor starts this flag as true; it is cleared here for date and time
        // arithmetic and for an interval scaled by a number, whose operands differ in type by
        // nature.
        m_convertOperands = false;
    }

    const Support::SqlDataTypeUtilities& utilities = TypeUtilities();
    const bool isExact = utilities.IsExactNumericType(entry);
    const bool isInterval = utilities.IsIntervalType(entry);
    int16_t precision = 0;
    int16_t scale = 0;
    uint32_t length = 0;
    if (isExact)
    {
        precision = AEMetadataUtils::CalcPrecision(op, in_left.GetPrecision(), in_right.GetPrecision(),
                                                   in_left.GetScale(), in_right.GetScale());
        scale = AEMetadataUtils::CalcScale(op, in_left.GetPrecision(), in_right.GetPrecision(), in_left.GetScale(),
                                           in_right.GetScale());
        // The cast below would turn a negative precision into a huge unsigned length.
        TAVRO_ASSERT(precision >= 0);
        length = static_cast<uint32_t>(precision);
    }
    else if (isInterval)
    {
        // Beside a number the interval's own precision counts, as the number's digits mean
        // something else. Two intervals of precision 3 and 6 give 6.
        precision = utilities.IsNumericType(leftSqlType)    ? in_right.GetPrecision()
                    : utilities.IsNumericType(rightSqlType) ? in_left.GetPrecision()
                                                            : std::max(in_left.GetPrecision(), in_right.GetPrecision());
        length = INTERVAL_RESULT_LEADING_PRECISION;
    }
    else
    {
        // A timestamp on the left decides the precision, then one on the right; without a
        // timestamp it is 0.
        precision = IsTimestamp(leftSqlType)    ? in_left.GetPrecision()
                    : IsTimestamp(rightSqlType) ? in_right.GetPrecision()
                                                : int16_t(0);
        // Two unsigned operands are needed for an unsigned size; one signed operand makes it
        // signed.
        const bool isSigned = !(in_left.IsUnsigned() && in_right.IsUnsigned());
        length = AEMetadataUtils::CalcColumnSize(entry, isSigned, GetLeftOperand()->GetColumnSize(),
                                                 GetRightOperand()->GetColumnSize(), op);
        // A length of 4096 keeps the table's type and 4097 takes the long form. The entry must
        // change before the metadata object is created from it below.
        if (length >= FIRST_LONG_CONCATENATION)
        {
            entry = LongCharacterFormOf(entry);
        }
    }

    AutoPtr<SqlTypeMetadata> result =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            entry, false, Support::TDW_BUFFER_OWNED);
    // A timestamp gets scale 0 here, because only the exact numeric branch computes a scale.
    if (isExact || IsTimestamp(entry))
    {
        result->SetPrecision(precision);
        result->SetScale(scale);
    }
    else if (isInterval)
    {
        result->SetPrecision(precision);
    }
    // For an interval this slot holds the leading precision of 9 set above, not a character count.
    result->SetLengthOrIntervalPrecision(length);
    AEMetadataUtils::CalcOctetLength(op, length, &in_left, &in_right, result.Get());
    SetMetadata(std::move(result));
    // Written before InitializeMetadata runs its two column steps, which take this same object as
    // their output.
    GetOwnColumnMetadata().m_charOrBinaryLength = length;
}

// Refreshes the metadata after an operand may have changed. The comparison is with the table's
// entry, so an expression whose handler chose another type is worked out anew on each call.
void AEBinaryValueExpr::DoUpdateMetadata(AELookupTableCode in_code)
{
    SqlTypeMetadata* leftType = GetLeftOperand()->GetMetadata();
    SqlTypeMetadata* rightType = GetRightOperand()->GetMetadata();
    TAVRO_ASSERT(leftType && rightType);
    // The table is asked first: a pair that became invalid raises even where
    // the driver's handler would take it.
    const int16_t entry = AESqlTypesLookupTable::GetEntry(in_code, leftType, rightType);
    const SqlTypeMetadata* current = GetOwnMetadata();
    if ((nullptr != current) && (entry == current->GetSqlType()))
    {
        // The type code can stay the same while an operand becomes unbounded or stops being so,
        // hence the flag is refreshed even here. Precision, scale and length keep their earlier
        // values.
        KeepUnboundedLength();
        return;
    }
    InitializeMetadata(in_code);
}

// Treats a + b and b + a as the same expression. The operator is not looked at for commutativity,
// so a caller must use this only where order does not matter; a - b would also match b - a.
bool AEBinaryValueExpr::IsEquivalentInEitherOrder(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    // Checked before the children of the other node are read, so that the operands are compared
    // only between nodes that agree themselves.
    if (!IsEqual(in_another))
    {
        return false;
    }
    const AENode* otherLeft = in_another->GetChild(0);
    const AENode* otherRight = in_another->GetChild(1);
    return (GetLeftOperand()->IsEquivalent(otherLeft) && GetRightOperand()->IsEquivalent(otherRight)) ||
           (GetLeftOperand()->IsEquivalent(otherRight) && GetRightOperand()->IsEquivalent(otherLeft));
}

} // namespace SQLEngine
} // namespace Tavro
