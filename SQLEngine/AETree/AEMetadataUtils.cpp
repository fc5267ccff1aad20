/*
 * Works out the type and column metadata that result when two or more operands meet in a
 * comparison, an arithmetic operation or a set operation. For set operations the coercion handler
 * is asked first, and the built-in type table decides only when the handler returns null. The Calc
 * methods supply precision, scale, size and octet length, and the Coerce methods put them into a
 * new type object. Column attributes are merged separately from the type, with the handler's
 * column hook running last. Pairs without a common type end in an error, raised where the column
 * names or types are at hand.
 */
#include "SQLEngine/AETree/AEMetadataUtils.h"

#include "AETypeUtilities.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/EncodingInfo.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AETree/AEMetadataUtils";

// The collating coercibilities of SQL-92's collation rules.
enum Coercibility : int32_t
{
    // These numbers are compared with m_collatingCoercibility and cast back to the DSI
    // enumeration, so they must stay equal to the DSI values.
    COERCIBLE = 0,
    EXPLICIT = 1,
    IMPLICIT = 2,
    NO_COLLATING_SEQUENCE = 3
};

bool IsSetOperator(SEOperatorID in_operator)
{
    return (SE_OP_UNION == in_operator) || (SE_OP_EXCEPT == in_operator) || (SE_OP_INTERSECT == in_operator);
}

bool IsCharacter(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

bool IsBinary(int16_t in_sqlType)
{
    return (SQL_BINARY == in_sqlType) || (SQL_VARBINARY == in_sqlType) || (SQL_LONGVARBINARY == in_sqlType);
}

bool IsInterval(int16_t in_sqlType)
{
    // Relies on the ODBC interval codes forming one unbroken run from year to minute-to-second.
    return (in_sqlType >= SQL_INTERVAL_YEAR) && (in_sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND);
}

int16_t Capped(int in_value, int16_t in_cap)
{
    // The minimum is taken as int, before narrowing, so a sum too large for 16 bits is capped
    // instead of wrapping. There is no lower bound: a negative value passes through.
    return static_cast<int16_t>(std::min(in_value, static_cast<int>(in_cap)));
}

Support::SqlTypeMetadataFactory& Factory()
{
    return *Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
}

tavro_wstring NameOfType(int16_t in_sqlType)
{
    return GetSqlTypeUtilities().GetStringForSqlType(in_sqlType);
}

// The single field an interval type leads with.
int16_t LeadingFieldOf(int16_t in_intervalType)
{
    // Single-field types fall to the default and lead with themselves, so DAY and DAY TO SECOND
    // both give DAY. A type that is no interval also comes back unchanged, which is why callers
    // test IsInterval first.
    switch (in_intervalType)
    {
    case SQL_INTERVAL_YEAR_TO_MONTH:
        return SQL_INTERVAL_YEAR;
    case SQL_INTERVAL_DAY_TO_HOUR:
    case SQL_INTERVAL_DAY_TO_MINUTE:
    case SQL_INTERVAL_DAY_TO_SECOND:
        return SQL_INTERVAL_DAY;
    case SQL_INTERVAL_HOUR_TO_MINUTE:
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return SQL_INTERVAL_HOUR;
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        return SQL_INTERVAL_MINUTE;
    default:
        return in_intervalType;
    }
}

// A binary comparison type is as long as the longer side in bytes; a
// character side counts its code units' bytes.
uint64_t ByteLengthOf(const Support::SqlTypeMetadata& in_type)
{
    // For example, 10 characters in an encoding with 2-byte code units count as 20, which outranks
    // a 16-byte binary operand.
    const uint64_t length = in_type.GetLengthOrIntervalPrecision();
    return IsCharacter(in_type.GetSqlType())
               ? length * Support::EncodingInfo::GetNumBytesInCodeUnit(in_type.GetEncoding())
               : length;
}

uint64_t ComparisonLengthOf(int16_t in_sqlType, const Support::SqlTypeMetadata& in_left,
                            const Support::SqlTypeMetadata& in_right)
{
    if (IsInterval(in_sqlType))
    {
        // Leading precisions count digits of the leading field, so they compare only when both
        // sides lead with the same one. DAY(5) against DAY(3) TO SECOND gives 5, while a DAY and
        // an HOUR operand, or an operand that is no interval, give the default precision.
        const bool sameLeadingField = IsInterval(in_left.GetSqlType()) && IsInterval(in_right.GetSqlType()) &&
                                      (LeadingFieldOf(in_left.GetSqlType()) == LeadingFieldOf(in_right.GetSqlType()));
        return sameLeadingField
                   ? std::max(in_left.GetLengthOrIntervalPrecision(), in_right.GetLengthOrIntervalPrecision())
                   : AEMetadataUtils::DEFAULT_INTERVAL_LEADING_PRECISION;
    }
    if (IsBinary(in_sqlType))
    {
        return std::max(ByteLengthOf(in_left), ByteLengthOf(in_right));
    }
    return std::max(in_left.GetLengthOrIntervalPrecision(), in_right.GetLengthOrIntervalPrecision());
}

bool IsCharacterStringLiteral(AEValueExpr* in_value)
{
    // The node type is tested first, so GetAsLiteral is reached only for literal nodes.
    return (AE_NT_VX_LITERAL == in_value->GetNodeType()) &&
           (PS_LT_CHAR_STR == in_value->GetAsLiteral()->GetLiteralType());
}

// A type's column size for its length, which must fit in 32 bits.
uint32_t ColumnSizeOf(const Support::SqlTypeMetadata& in_type)
{
    // The checked cast raises an error for a longer length rather than letting a truncated one
    // describe the column.
    return in_type.GetColumnSize(Support::tavro_number_cast_throw<uint32_t>(in_type.GetLengthOrIntervalPrecision(),
                                                                             __func__, __FILE__, __LINE__));
}

// "table.column", the name of a set operation's column in its errors.
tavro_wstring QualifiedNameOf(DSI::IColumn& in_column)
{
    tavro_wstring table;
    tavro_wstring name;
    in_column.GetTableName(table);
    in_column.GetName(name);
    return table + tavro_wstring(".") + name;
}

// The handler's operations of each set operator.
struct SetOperationHooks
{
    // Both members point to handler methods with one signature across the three set operators,
    // which lets the callers dispatch without a switch of their own.
    ICoercionHandler::TypeResult (ICoercionHandler::*m_type)(Support::SqlTypeMetadata*, Support::SqlTypeMetadata*,
                                                             uint32_t, uint32_t);
    void (ICoercionHandler::*m_columnMetadata)(const DSI::DSIColumnMetadata&, const DSI::DSIColumnMetadata&,
                                               DSI::DSIColumnMetadata*);
};

SetOperationHooks HooksOf(SEOperatorID in_operator)
{
    switch (in_operator)
    {
    case SE_OP_UNION:
        return {&ICoercionHandler::CoerceUnionType, &ICoercionHandler::CoerceUnionColumnMetadata};
    case SE_OP_EXCEPT:
        return {&ICoercionHandler::CoerceExceptType, &ICoercionHandler::CoerceExceptColumnMetadata};
    case SE_OP_INTERSECT:
        return {&ICoercionHandler::CoerceIntersectType, &ICoercionHandler::CoerceIntersectColumnMetadata};
    default:
        // No other operator has hooks, and the callers invoke the returned pointers without
        // testing them, so they must pass UNION, EXCEPT or INTERSECT.
        TAVRO_ASSERT(false);
        return {nullptr, nullptr};
    }
}

void SetResultCollation(DSI::DSIColumnMetadata& io_result, int32_t in_coercibility,
                        const DSI::DSIColumnMetadata& in_source)
{
    // Coercibility and collation are set as a pair, because a coercibility only has meaning for
    // the collation it came with. io_result may be the same object as in_source.
    io_result.m_collatingCoercibility = static_cast<DSI::DSICollatingCoercibility>(in_coercibility);
    io_result.m_collation = in_source.m_collation;
}

} // namespace

using Support::SqlTypeMetadata;

// Sizes of character and binary types depend on the operands, while the other types have a fixed
// size that ignores them. Character operands of 10 and 20 give 20 for a set operation and 30 for a
// concatenation. Binary operands are accepted for set operations only, and any other operator on
// these types raises an invalid argument error.
uint32_t AEMetadataUtils::CalcColumnSize(int16_t in_sqlType, bool in_isSigned, uint32_t in_leftSize,
                                         uint32_t in_rightSize, SEOperatorID in_operator)
{
    if (IsCharacter(in_sqlType) || IsBinary(in_sqlType))
    {
        if (IsSetOperator(in_operator))
        {
            return std::max(in_leftSize, in_rightSize);
        }
        if (IsCharacter(in_sqlType) && (SE_OP_ADD == in_operator))
        {
            // A sum past 32 bits would describe the concatenation as short:
            // it stays at the largest size.
            const uint64_t sum = static_cast<uint64_t>(in_leftSize) + in_rightSize;
            return static_cast<uint32_t>(std::min<uint64_t>(sum, std::numeric_limits<uint32_t>::max()));
        }
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    switch (in_sqlType)
    {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return 19;
    case SQL_INTEGER:
    case SQL_REAL:
        return 4;
    case SQL_SMALLINT:
        return 2;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return 8;
    case SQL_BIGINT:
        return in_isSigned ? 20 : 19;
    case SQL_TINYINT:
    case SQL_BIT:
        return 1;
    case SQL_GUID:
        return 36;
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return 6;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return 16;
    default:
        // Types not listed, intervals among them, get 0 rather than an error.
        // CoerceTypeMetadataSetOp takes an interval's length from its operands and does not come
        // here for it.
        return 0;
    }
}

// Reads the type, encoding and precision from io_result, so these must be set before the call.
// Only the octet length is written.
void AEMetadataUtils::CalcOctetLength(SEOperatorID in_operator, uint64_t in_size,
                                      const Support::SqlTypeMetadata* in_left,
                                      const Support::SqlTypeMetadata* in_right, Support::SqlTypeMetadata* io_result)
{
    TAVRO_ASSERT(in_left && in_right && io_result);
    const int16_t sqlType = io_result->GetSqlType();
    uint64_t octetLength = 0;
    if (IsCharacter(sqlType))
    {
        // Character results arise only from concatenation and set operations, so another operator
        // here is a caller's mistake.
        if ((SE_OP_ADD != in_operator) && !IsSetOperator(in_operator))
        {
            SETHROW_INVALID_ARG_IN(SOURCE_PATH);
        }
        const Support::EncodingType encoding = io_result->GetEncoding();
        // Reserves the worst case, where each character needs the encoding's maximum number of
        // code units. With 2 units of 2 bytes each, a size of 10 gives 40 bytes.
        octetLength = in_size * Support::EncodingInfo::GetMaxCodeUnitsInCodePoint(encoding) *
                      Support::EncodingInfo::GetNumBytesInCodeUnit(encoding);
    }
    else if (IsBinary(sqlType))
    {
        // Binary lengths come from the operands' own octet lengths and not from in_size: 8 and 12
        // bytes give 12 for a set operation and 20 for any other operator.
        octetLength = IsSetOperator(in_operator) ? std::max(in_left->GetOctetLength(), in_right->GetOctetLength())
                                                 : in_left->GetOctetLength() + in_right->GetOctetLength();
    }
    else if (IsInterval(sqlType))
    {
        octetLength = 34;
    }
    else
    {
        switch (sqlType)
        {
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // Two more bytes leave room for a sign and a decimal point, so a precision of 10 gives
            // 12. A negative precision counts as 0, since the conversion to an unsigned type would
            // turn it into a huge length.
            octetLength = static_cast<uint64_t>(std::max<int16_t>(io_result->GetPrecision(), 0)) + 2;
            break;
        case SQL_INTEGER:
        case SQL_REAL:
            octetLength = 4;
            break;
        case SQL_SMALLINT:
            octetLength = 2;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            octetLength = 8;
            break;
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            octetLength = 6;
            break;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
        case SQL_GUID:
            octetLength = 16;
            break;
        case SQL_TINYINT:
        case SQL_BIT:
            octetLength = 1;
            break;
        case SQL_BIGINT:
            octetLength = 20;
            break;
            default:
            // Unlike CalcColumnSize, which returns 0, an unlisted type raises an error here.
            SETHROW(SE_ERR_INVALID_SQL_TYPE, NameOfType(sqlType), SOURCE_PATH, std::to_string(__LINE__));
        }
    }
    io_result->SetOctetLength(octetLength);
}

// Precision is built from the integer digits (precision minus scale) and the fraction digits, so
// it has to follow the same scale rules as CalcScale. A change to one method's formula needs the
// matching change in the other.
int16_t AEMetadataUtils::CalcPrecision(SEOperatorID in_operator, int16_t in_leftPrecision, int16_t in_rightPrecision,
                                       int16_t in_leftScale, int16_t in_rightScale)
{
    const int p1 = in_leftPrecision;
    const int p2 = in_rightPrecision;
    const int s1 = in_leftScale;
    const int s2 = in_rightScale;
    int precision = 0;
    switch (in_operator)
    {
    case SE_OP_ADD:
    case SE_OP_SUBTRACT:
        // The extra digit holds the carry. DECIMAL(10,2) plus DECIMAL(8,4) needs max(8, 4) integer
        // digits, max(2, 4) fraction digits and one more, 13 before the cap.
        precision = std::max(p1 - s1, p2 - s2) + std::max(s1, s2) + 1;
        break;
    case SE_OP_MULTIPLY:
        precision = p1 + p2 + 1;
        break;
    case SE_OP_DIVIDE:
        // The left integer digits grow by the divisor's scale, because dividing by a small
        // fraction enlarges the quotient. The last term is the scale that CalcScale gives for a
        // division, before its cap.
        precision = (p1 - s1) + s2 + std::max<int>(MIN_DIVISION_SCALE, s1 + p2 + 1);
        break;
    case SE_OP_UNION:
    case SE_OP_EXCEPT:
    case SE_OP_INTERSECT:
        // The same as for a sum but without the carry digit, as a set operation only passes values
        // on: DECIMAL(10,2) and DECIMAL(8,4) give 12.
        precision = std::max(p1 - s1, p2 - s2) + std::max(s1, s2);
        break;
    default:
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return Capped(precision, MAX_PRECISION);
}

// The left precision is unnamed because no formula needs it. The parameters otherwise mirror
// CalcPrecision, so both can be called with the same operands.
int16_t AEMetadataUtils::CalcScale(SEOperatorID in_operator, int16_t, int16_t in_rightPrecision,
                                   int16_t in_leftScale, int16_t in_rightScale)
{
    int scale = 0;
    switch (in_operator)
    {
    case SE_OP_ADD:
    case SE_OP_SUBTRACT:
    case SE_OP_UNION:
    case SE_OP_EXCEPT:
    case SE_OP_INTERSECT:
        scale = std::max(in_leftScale, in_rightScale);
        break;
    case SE_OP_MULTIPLY:
        scale = in_leftScale + in_rightScale;
        // Fraction digits add up in a product: scales 2 and 4 give 6, as in 0.01 * 0.0001 =
        // 0.000001.
        break;
    case SE_OP_DIVIDE:
        // For DECIMAL(10,2) divided by DECIMAL(8,4) the second term is 2 + 8 + 1 = 11, and the
        // minimum division scale applies only if it is larger.
        scale = std::max<int>(MIN_DIVISION_SCALE, in_leftScale + in_rightPrecision + 1);
        break;
    default:
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return Capped(scale, MAX_SCALE);
}

// io_result may be the same object as in_left, as CoerceMetadataForUnion passes it. That works
// because each attribute is computed from both inputs before it is stored, and no attribute is
// read again after its own assignment. Keep this order when adding attributes. The SQL type and
// signedness parameters are not used.
void AEMetadataUtils::CoerceColumnMetadata(SEOperatorID in_operator, int16_t, bool,
                                           const DSI::DSIColumnMetadata& in_left,
                                           const DSI::DSIColumnMetadata& in_right, DSI::DSIColumnMetadata& io_result)
{
    io_result.m_caseSensitive = in_left.m_caseSensitive || in_right.m_caseSensitive;
    io_result.m_autoUnique = in_left.m_autoUnique || in_right.m_autoUnique;
    // One nullable side makes the result nullable, and otherwise one unknown side makes it
    // unknown. NO_NULLS remains only when neither side reports either.
    auto either = [&](auto in_value) { return (in_left.m_nullable == in_value) || (in_right.m_nullable == in_value); };
    io_result.m_nullable = either(DSI::DSI_NULLABLE)           ? DSI::DSI_NULLABLE
                           : either(DSI::DSI_NULLABLE_UNKNOWN) ? DSI::DSI_NULLABLE_UNKNOWN
                                                               : DSI::DSI_NO_NULLS;
    // Takes the lower enumeration value, so the numeric order of the DSI searchable constants
    // decides which side wins.
    io_result.m_searchable = std::min(in_left.m_searchable, in_right.m_searchable);
    auto eitherUpdatable = [&](DSI::DSIColumnUpdatable in_value) {
        return (in_left.m_updatable == in_value) || (in_right.m_updatable == in_value);
    };
    // Read-only outranks unknown, and unknown outranks writable, so the result is writable only
    // when neither side objects.
    io_result.m_updatable = eitherUpdatable(DSI::DSI_READ_ONLY)           ? DSI::DSI_READ_ONLY
                            : eitherUpdatable(DSI::DSI_READWRITE_UNKNOWN) ? DSI::DSI_READWRITE_UNKNOWN
                                                                          : DSI::DSI_WRITE;
    CoerceCollationMetadata(in_operator, in_left, in_right, io_result);
}

// Tries the cases from strongest to weakest: an explicit collation wins, then coercible and
// implicit sides are combined, and what is left has no common collating sequence. The later tests
// rely on the earlier returns.
void AEMetadataUtils::CoerceCollationMetadata(SEOperatorID in_operator, const DSI::DSIColumnMetadata& in_left,
                                              const DSI::DSIColumnMetadata& in_right,
                                              DSI::DSIColumnMetadata& io_result)
{
    // Both collations are needed before any case is chosen, since IsEqual is called on one with
    // the other as its argument.
    if (in_left.m_collation.IsNull() || in_right.m_collation.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    const int32_t left = in_left.m_collatingCoercibility;
    const int32_t right = in_right.m_collatingCoercibility;
    const bool areEqual = in_left.m_collation->IsEqual(*in_right.m_collation);
    if ((EXPLICIT == left) || (EXPLICIT == right))
    {
        // Two explicit collations must agree, whatever the operator. One explicit side alone
        // overrides any other coercibility, even that of a side without a collating sequence.
        if ((EXPLICIT == left) && (EXPLICIT == right) && !areEqual)
        {
            SETHROW(SE_ERR_INCOMP_COLLS);
        }
        SetResultCollation(io_result, EXPLICIT, (EXPLICIT == left) ? in_left : in_right);
        return;
    }
    if ((NO_COLLATING_SEQUENCE != left) && (NO_COLLATING_SEQUENCE != right))
    {
        // Two coercible sides stay coercible with the left collation, even if their collations
        // differ, so a later operand can still override the result.
        if ((COERCIBLE == left) && (COERCIBLE == right))
        {
            SetResultCollation(io_result, COERCIBLE, in_left);
            return;
        }
        if ((COERCIBLE == left) || (COERCIBLE == right))
        {
            // Explicit sides and sides without a sequence are already excluded, so the partner of
            // the one coercible side is implicit here and its collation is taken.
            SetResultCollation(io_result, IMPLICIT, (IMPLICIT == left) ? in_left : in_right);
            return;
        }
        if (areEqual)
        {
            SetResultCollation(io_result, IMPLICIT, in_left);
            return;
        }
    }
    // Reached with two different implicit collations, or with a side that already has no collating
    // sequence. A comparison cannot be decided without one and raises the error, while other
    // operators may still give a result.
    if (SE_OP_COMPARISON == in_operator)
    {
        SETHROW(SE_ERR_INCOMP_COLLS);
    }
    // Only the coercibility is written: m_collation keeps whatever io_result held before the call.
    io_result.m_collatingCoercibility = static_cast<DSI::DSICollatingCoercibility>(NO_COLLATING_SEQUENCE);
}

int16_t AEMetadataUtils::CalcComparePrecision(int16_t in_sqlType, int16_t in_leftPrecision, int16_t in_rightPrecision)
{
    const int16_t precision = std::max(in_leftPrecision, in_rightPrecision);
    // The cap applies to exact numeric types only; other types keep the larger precision as it is.
    return GetSqlTypeUtilities().IsExactNumericType(in_sqlType) ? Capped(precision, MAX_PRECISION) : precision;
}

int16_t AEMetadataUtils::CalcCompareScale(int16_t in_sqlType, int16_t in_precision, int16_t in_leftScale,
                                          int16_t in_rightScale)
{
    const int16_t scale = std::max(in_leftScale, in_rightScale);
    // The scale is capped by the result's precision, so an exact numeric type never has more
    // fraction digits than digits. DECIMAL(6,2) against DECIMAL(10,4) gives precision 10 and scale
    // 4.
    return GetSqlTypeUtilities().IsExactNumericType(in_sqlType) ? Capped(scale, in_precision) : scale;
}

AutoPtr<SqlTypeMetadata> AEMetadataUtils::CoerceComparisonType(AEValueExpr* in_left, AEValueExpr* in_right)
{
    TAVRO_ASSERT(in_left && in_right);
    // Whether a side is a character literal is known only from its expression node, so it is
    // determined here and passed along with the metadata.
    return CoerceComparisonType(in_left->GetMetadata(), in_right->GetMetadata(), IsCharacterStringLiteral(in_left),
                                IsCharacterStringLiteral(in_right));
}

AutoPtr<SqlTypeMetadata> AEMetadataUtils::CoerceComparisonType(SqlTypeMetadata* in_left, SqlTypeMetadata* in_right,
                                                               bool in_isLeftCharLiteral, bool in_isRightCharLiteral)
{
    TAVRO_ASSERT(in_left && in_right);
    // Any comparison is validated as an equality, before a type is chosen.
    AESemantics::ValidatePredicateOperands(in_left->GetSqlType(), in_right->GetSqlType(), PS_NT_EQUALS_OP);
    int16_t sqlType = 0;
    // Only a literal on exactly one side takes this path: the literal '12' compared with an
    // INTEGER column gives INTEGER. With two literals or none, neither side sets the type and the
    // lookup table decides.
    if (in_isLeftCharLiteral != in_isRightCharLiteral)
    {
        // The literal's text is read as the other side's type.
        sqlType = in_isLeftCharLiteral ? in_right->GetSqlType() : in_left->GetSqlType();
    }
    else
    {
        sqlType = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN, in_left, in_right);
    }
    try
    {
        AutoPtr<SqlTypeMetadata> result = Factory().CreateNewSqlTypeMetadata(
            sqlType, AEUtils::IsCoercedTypeUnsigned(sqlType, in_left->IsUnsigned(), in_right->IsUnsigned()),
            Support::TDW_BUFFER_OWNED);
        // An approximate numeric type without a user data type keeps the precision, scale and
        // length that the factory gave it.
        const bool keepsDefaults =
            GetSqlTypeUtilities().IsApproximateNumericType(sqlType) && (0 == result->GetUserDataType());
        if (!keepsDefaults)
        {
            // The precision has to be computed first because it is the upper limit for the scale.
            const int16_t precision = CalcComparePrecision(sqlType, in_left->GetPrecision(), in_right->GetPrecision());
            result->SetPrecision(precision);
            result->SetScale(CalcCompareScale(sqlType, precision, in_left->GetScale(), in_right->GetScale()));
            result->SetLengthOrIntervalPrecision(ComparisonLengthOf(sqlType, *in_left, *in_right));
        }
        return result;
    }
    catch (...)
    {
        // A pair the table rejects is reported as such rather than by the
        // failure it caused.
        AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN, in_left, in_right);
        // Reached when the lookup above returns normally: the pair is valid, so the original
        // exception is the right one to report.
        throw;
    }
}

// Replaces an integer common type by a decimal one when a parameter marker of character type is
// among the operands. Such a marker can be bound to text like 2.5, whose fraction an integer type
// has no place for. Types other than integers are left as they are.
void AEMetadataUtils::WidenForCharacterMarkers(const std::vector<AEValueExpr*>& in_operands,
                                               AutoPtr<SqlTypeMetadata>& io_type)
{
    const Support::SqlDataTypeUtilities& utilities = GetSqlTypeUtilities();
    if (!utilities.IsIntegerType(io_type->GetSqlType()))
    {
        return;
    }
    const bool hasCharacterMarker =
        std::any_of(in_operands.begin(), in_operands.end(), [&utilities](AEValueExpr* in_operand) {
            const int16_t type = in_operand->GetMetadata()->GetSqlType();
            // Only markers count: a character column or literal does not widen the type.
            return (AE_NT_VX_PARAMETER == in_operand->GetNodeType()) &&
                   (utilities.IsCharacterType(type) || utilities.IsWideCharacterType(type));
        });
    if (!hasCharacterMarker)
    {
        return;
    }
    // 19 digits before the point hold any BIGINT.
    const int16_t precision = 38;
    // Splits the 38 digits evenly, 38 - 19 = 19 on each side of the point.
    const int16_t scale = 19;
    io_type = Factory().CreateNewSqlTypeMetadata(SQL_DECIMAL, false, Support::TDW_BUFFER_OWNED);
    io_type->SetPrecision(precision);
    io_type->SetScale(scale);
}

// Builds the type from the built-in table. It returns null for a pair the table rejects, so that
// the caller can raise an error naming the columns or types. Every caller must test for null.
AutoPtr<SqlTypeMetadata> AEMetadataUtils::CoerceTypeMetadataSetOp(const SqlTypeMetadata& in_left,
                                                                  const SqlTypeMetadata& in_right,
                                                                  AELookupTableCode in_code)
{
    TAVRO_ASSERT((AE_LTC_UNION == in_code) || (AE_LTC_EXCEPT == in_code) || (AE_LTC_INTERSECT == in_code));
    const SEOperatorID op = AESqlTypesLookupTable::LUTCodeToOperatorID(in_code);
    int16_t sqlType = 0;
    try
    {
        sqlType = AESqlTypesLookupTable::GetEntry(in_code, &in_left, &in_right);
    }
    catch (const SESqlErrorException& e)
    {
        // Only a rejected pair gives no type; an unsupported type still raises.
        if (e.GetMessageKeyOrText() != SESqlError(SE_ERR_INCOMP_BINARY_OPERAND_TYPES).GetMsgKey())
        {
            throw;
        }
        return AutoPtr<SqlTypeMetadata>();
    }

    const Support::SqlDataTypeUtilities& types = GetSqlTypeUtilities();
    // Both flags describe the type found in the table and are taken before sqlType may change to
    // its long form below.
    const bool isExact = types.IsExactNumericType(sqlType);
    const bool isCharOrBinary = IsCharacter(sqlType) || IsBinary(sqlType);
    int16_t precision = 0;
    int16_t scale = 0;
    if (isExact)
    {
        // DECIMAL(10,2) with DECIMAL(8,4) gives precision 8 + 4 = 12 and scale 4, which holds the
        // values of either side.
        precision = CalcPrecision(op, in_left.GetPrecision(), in_right.GetPrecision(), in_left.GetScale(),
                                  in_right.GetScale());
        scale = CalcScale(op, in_left.GetPrecision(), in_right.GetPrecision(), in_left.GetScale(), in_right.GetScale());
    }
    else if (isCharOrBinary)
    {
        precision = std::max(in_left.GetPrecision(), in_right.GetPrecision());
    }

    uint64_t length = 0;
    if (SQL_NUMERIC == sqlType)
    {
        TAVRO_ASSERT(in_left.GetPrecision() >= 0);
        length = static_cast<uint64_t>(in_left.GetPrecision());
    }
    else if (IsInterval(sqlType))
    {
        // An interval's length field carries its leading precision, so the larger one fits both
        // sides. CalcColumnSize would give 0 for it.
        length = std::max(in_left.GetLengthOrIntervalPrecision(), in_right.GetLengthOrIntervalPrecision());
        precision = std::max(in_left.GetPrecision(), in_right.GetPrecision());
    }
    else
    {
        // The result counts as unsigned for the size only if both sides are unsigned.
        const bool isSigned = !(in_left.IsUnsigned() && in_right.IsUnsigned());
        length = CalcColumnSize(sqlType, isSigned, ColumnSizeOf(in_left), ColumnSizeOf(in_right), op);
        // The switch to the long form has to come before the result is created, because the
        // factory builds the object for the final SQL type.
        if (length >= FIRST_LONG_SET_OPERATION_LENGTH)
        {
            sqlType = LongCharacterFormOf(sqlType);
        }
    }

    // The servers have no unsigned types: a set operation's column is signed.
    AutoPtr<SqlTypeMetadata> result = Factory().CreateNewSqlTypeMetadata(sqlType, false, Support::TDW_BUFFER_OWNED);
    // Types outside these two branches keep the precision and scale they got from the factory.
    if (isExact)
    {
        result->SetPrecision(precision);
        result->SetScale(scale);
    }
    else if (isCharOrBinary || IsInterval(sqlType))
    {
        result->SetPrecision(precision);
    }
    result->SetLengthOrIntervalPrecision(length);
    // Comes last because it reads the SQL type, encoding and precision back from the result.
    CalcOctetLength(op, length, &in_left, &in_right, result.Get());
    return result;
}

// Asks the handler through the hook for the operator. A null result means the handler names no
// type, and GetMetadataColsForSetOperation then falls back to the built-in table.
AutoPtr<SqlTypeMetadata> AEMetadataUtils::CoerceTypeMetadataSetOpDSII(ICoercionHandler& in_handler,
                                                                      const SqlTypeMetadata& in_left,
                                                                      const SqlTypeMetadata& in_right,
                                                                      uint32_t in_leftSize, uint32_t in_rightSize,
                                                                      SEOperatorID in_operator)
{
    // The handler's interface takes the types unqualified; it only reads them.
    return (in_handler.*HooksOf(in_operator).m_type)(const_cast<SqlTypeMetadata*>(&in_left),
                                                     const_cast<SqlTypeMetadata*>(&in_right), in_leftSize,
                                                     in_rightSize);
}

// Lets the handler adjust the merged column metadata. It must run after CoerceColumnMetadata,
// which would otherwise overwrite what the handler set.
void AEMetadataUtils::CoerceColumnMetadataSetOpDSII(ICoercionHandler& in_handler,
                                                    const DSI::DSIColumnMetadata& in_left,
                                                    const DSI::DSIColumnMetadata& in_right,
                                                    DSI::DSIColumnMetadata& io_result, SEOperatorID in_operator)
{
    (in_handler.*HooksOf(in_operator).m_columnMetadata)(in_left, in_right, &io_result);
}

// Builds one result column for each position, pairing the operands' columns by index and not by
// name. An exception partway leaves nothing behind, as the set being built is held by a local
// AutoPtr.
AutoPtr<DSI::DSIResultSetColumns> AEMetadataUtils::GetMetadataColsForSetOperation(ICoercionHandler& in_handler,
                                                                                  AERelationalExpr& in_left,
                                                                                  AERelationalExpr& in_right,
                                                                                  AELookupTableCode in_code,
                                                                                  SESqlErrorType in_errorKind)
{
    AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    const SEOperatorID op = AESqlTypesLookupTable::LUTCodeToOperatorID(in_code);
    // The count comes from the left operand alone, so the caller must make sure that the right one
    // has as many columns.
    const uint16_t count = in_left.GetColumnCount();
    columns->Reserve(count);
    for (uint16_t i = 0; i < count; ++i)
    {
        // The operands' metadata is only read: literals sharing theirs keep
        // sharing it.
        DSI::IColumn* left = in_left.GetColumn(i);
        DSI::IColumn* right = in_right.GetColumn(i);
        const SqlTypeMetadata* leftType = left->GetReadOnlyMetadata();
        const SqlTypeMetadata* rightType = right->GetReadOnlyMetadata();
        AutoPtr<SqlTypeMetadata> type =
            CoerceTypeMetadataSetOpDSII(in_handler, *leftType, *rightType, left->GetColumnSize(),
                                        right->GetColumnSize(), op);
        if (type.IsNull())
        {
            type = CoerceTypeMetadataSetOp(*leftType, *rightType, in_code);
        }
        // Neither the handler nor the table has a common type, so the error of the kind the caller
        // chose names both columns.
        if (type.IsNull())
        {
            SETHROW(in_errorKind, QualifiedNameOf(*left), QualifiedNameOf(*right));
        }
        // Either side's text of any length is the result's.
        if (type->IsCharacterOrBinaryType() && (leftType->IsLengthUnbounded() || rightType->IsLengthUnbounded()))
        {
            type->SetIsLengthUnbounded(true);
        }
        const DSI::DSIColumnMetadata& leftColumn = *left->GetReadOnlyColumnMetadata();
        const DSI::DSIColumnMetadata& rightColumn = *right->GetReadOnlyColumnMetadata();
        // Starts as a copy of the left column's metadata, so attributes that are not merged below
        // follow the left operand.
        AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata(leftColumn));
        // Read while type still owns its object: it is moved into the new column at the end of
        // this pass.
        columnMetadata->m_charOrBinaryLength = ColumnSizeOf(*type);
        CoerceColumnMetadata(op, type->GetSqlType(), !type->IsUnsigned(), leftColumn, rightColumn, *columnMetadata);
        CoerceColumnMetadataSetOpDSII(in_handler, leftColumn, rightColumn, *columnMetadata, op);
        columns->AddColumn(AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(std::move(type),
                                                                             std::move(columnMetadata))));
    }
    return columns;
}

// Folds the columns from left to right, coercing the type so far with each next column. Character
// columns of sizes 10, 30 and 20 have 30 after the first step and keep it after the second when
// the built-in rules apply. A single column skips the loop and gives its own type.
void AEMetadataUtils::CoerceMetadataForUnion(ICoercionHandler& in_handler,
                                             const std::vector<DSI::IColumn*>& in_columns,
                                             AutoPtr<SqlTypeMetadata>& out_type,
                                             AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata)
{
    TAVRO_ASSERT(!in_columns.empty());
    // Cloned because out_type must be an object of its own, apart from the first column's
    // metadata.
    AutoPtr<SqlTypeMetadata> type = AEUtils::CloneMetadata(in_columns[0]->GetMetadata());
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata(*in_columns[0]->GetColumnMetadata()));
    for (size_t i = 1; i < in_columns.size(); ++i)
    {
        DSI::IColumn* column = in_columns[i];
        SqlTypeMetadata* columnType = column->GetMetadata();
        // The column size comes from the type coerced so far, not from the first column.
        AutoPtr<SqlTypeMetadata> coerced =
            in_handler.CoerceUnionType(type.Get(), columnType, ColumnSizeOf(*type), ColumnSizeOf(*columnType));
        if (coerced.IsNull())
        {
            coerced = CoerceTypeMetadataSetOp(*type, *columnType, AE_LTC_UNION);
        }
        if (coerced.IsNull())
        {
            tavro_wstring typeList("(");
            // Lists the types of all columns up to the one that failed, in their original form: if
            // the third column fails, three types are named.
            for (size_t j = 0; j <= i; ++j)
            {
                typeList += ((0 == j) ? tavro_wstring() : tavro_wstring(", ")) +
                            NameOfType(in_columns[j]->GetMetadata()->GetSqlType());
            }
            SETHROW(SE_ERR_INCOMP_COLUMN_TYPES, typeList + tavro_wstring(")"));
        }
        // Any value's text of any length is the common type's.
        const bool isUnbounded = type->IsLengthUnbounded() || columnType->IsLengthUnbounded();
        type = std::move(coerced);
        if (isUnbounded && type->IsCharacterOrBinaryType())
        {
            type->SetIsLengthUnbounded(true);
        }

        // Keeps the state before this step, because columnMetadata is both input and output of the
        // merge below while the handler's hook needs the unmerged left side.
        const DSI::DSIColumnMetadata before(*columnMetadata);
        // Text of any length has no size of its own: the size its values
        // are described with is.
        const uint32_t size = ColumnSizeOf(*type);
        const bool isSizeless = (0 == size) && type->IsAnyCharacterType();
        // If the size so far is 50 and this column has 80, a sizeless text type is described with
        // 80. Any other type uses its own size, even when that is 0.
        columnMetadata->m_charOrBinaryLength =
            isSizeless ? std::max(before.m_charOrBinaryLength, column->GetColumnMetadata()->m_charOrBinaryLength)
                       : size;
        CoerceColumnMetadata(SE_OP_UNION, type->GetSqlType(), !type->IsUnsigned(), *columnMetadata,
                             *column->GetColumnMetadata(), *columnMetadata);
        in_handler.CoerceUnionColumnMetadata(before, *column->GetColumnMetadata(), columnMetadata.Get());
    }
    // The result combines several values, so it must not pass for the first column whose metadata
    // it was copied from.
    columnMetadata->m_unnamed = true;
    // The outputs are assigned only after each column has been coerced, so an exception leaves the
    // caller's pointers as they were.
    out_type = std::move(type);
    out_columnMetadata = std::move(columnMetadata);
}

} // namespace SQLEngine
} // namespace Tavro
