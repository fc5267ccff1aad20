/*
 * Works out the SQL type of casts, arithmetic, unions, negation, SUM and AVG the way Spark would,
 * so that the engine describes results as the server does. Casts look the written name up in a
 * table of server and ODBC type names. The other operations turn their operand types into
 * SparkType values, apply a Spark type rule, and turn the outcome back into SQL metadata in
 * MakeType. Both routes take string and binary lengths and the string's SQL type from the values
 * given to the constructor. An empty TypeResult means that no type is given here.
 */
#include "driver/DataEngine/DruneCoercionHandler.h"

#include "driver/DataEngine/DruneSparkTypeRules.h"
#include "driver/DataEngine/DruneTypeSynonyms.h"

#include "SQLEngine/SEFunctionNames.h"

#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <cstdint>
#include <limits>

namespace Tavro {
namespace Drune {

namespace {

// What a CAST to a type of the server gives, the precision and scale where
// none is written.
enum class CastResult
{
    PLAIN,
    TEXT,
    BINARY,
    DECIMAL,
    TIMESTAMP
};

// One accepted type name and what a cast to it gives. For TEXT rows m_sqlType is not used:
// CoerceCastType puts the configured string type in its place.
struct CastTarget
{
    const wchar_t* m_name;
    int16_t m_sqlType;
    CastResult m_result;
};

// The server's type names (its synonyms and the SQL-92 names read as the
// name they stand for). CHAR(n) and VARCHAR(n) are a STRING to the server's
// CAST.
const CastTarget CAST_TARGETS[] = {
    {L"BOOLEAN", SQL_BIT, CastResult::PLAIN},
    {L"TINYINT", SQL_TINYINT, CastResult::PLAIN},
    {L"SMALLINT", SQL_SMALLINT, CastResult::PLAIN},
    {L"INT", SQL_INTEGER, CastResult::PLAIN},
    {L"BIGINT", SQL_BIGINT, CastResult::PLAIN},
    {L"FLOAT", SQL_REAL, CastResult::PLAIN},
    {L"DOUBLE", SQL_DOUBLE, CastResult::PLAIN},
    {L"DECIMAL", SQL_DECIMAL, CastResult::DECIMAL},
    {L"DATE", SQL_TYPE_DATE, CastResult::PLAIN},
    {L"TIMESTAMP", SQL_TYPE_TIMESTAMP, CastResult::TIMESTAMP},
    // Spark's timestamps without and with the session's time zone, both
    // described as its TIMESTAMP.
    {L"TIMESTAMP_NTZ", SQL_TYPE_TIMESTAMP, CastResult::TIMESTAMP},
    {L"TIMESTAMP_LTZ", SQL_TYPE_TIMESTAMP, CastResult::TIMESTAMP},
    {L"BINARY", SQL_VARBINARY, CastResult::BINARY},
    {L"STRING", SQL_VARCHAR, CastResult::TEXT},
    {L"VARCHAR", SQL_VARCHAR, CastResult::TEXT},
    {L"CHAR", SQL_VARCHAR, CastResult::TEXT},
    // CONVERT's ODBC names whose result the server types its own way; the
    // rest keep ODBC's meaning.
    {L"SQL_CHAR", SQL_VARCHAR, CastResult::TEXT},
    {L"SQL_VARCHAR", SQL_VARCHAR, CastResult::TEXT},
    {L"SQL_LONGVARCHAR", SQL_VARCHAR, CastResult::TEXT},
    {L"SQL_WCHAR", SQL_VARCHAR, CastResult::TEXT},
    {L"SQL_WVARCHAR", SQL_VARCHAR, CastResult::TEXT},
    {L"SQL_WLONGVARCHAR", SQL_VARCHAR, CastResult::TEXT},
    {L"SQL_BINARY", SQL_VARBINARY, CastResult::BINARY},
    {L"SQL_VARBINARY", SQL_VARBINARY, CastResult::BINARY},
    {L"SQL_LONGVARBINARY", SQL_VARBINARY, CastResult::BINARY},
    {L"SQL_TIMESTAMP", SQL_TYPE_TIMESTAMP, CastResult::TIMESTAMP},
    {L"SQL_TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP, CastResult::TIMESTAMP},
    // ODBC's FLOAT is double precision, and NUMERIC is written as the
    // server's DECIMAL.
    {L"SQL_FLOAT", SQL_DOUBLE, CastResult::PLAIN},
    {L"SQL_NUMERIC", SQL_DECIMAL, CastResult::DECIMAL},
    {L"SQL_DECIMAL", SQL_DECIMAL, CastResult::DECIMAL},
};

// The server's DECIMAL without digits, and the microseconds of its
// TIMESTAMP.
constexpr int16_t DEFAULT_DECIMAL_PRECISION = 10;
// Casts, computed types and GetTimestampFractionDigits all use this one constant, so they report
// the same precision.
constexpr int16_t TIMESTAMP_FRACTION_DIGITS = 6;
// The day the server reads a time of day on (its TIMESTAMP of a time).
const wchar_t TIME_LITERAL_DAY[] = L"1970-01-01";

// Reduces the written name to the server's own name first, so the table needs no rows for
// synonyms. The pointer leads into the static table and stays valid; null means that the name is
// not listed.
const CastTarget* FindTarget(const Support::tavro_wstring& in_written)
{
    const Support::tavro_wstring name = DruneServerTypeName(in_written);
    for (const CastTarget& target : CAST_TARGETS)
    {
        if (0 == name.Compare(Support::tavro_wstring(target.m_name), false))
        {
            return &target;
        }
    }
    return nullptr;
}

} // namespace

using Support::SqlTypeMetadata;

DruneCoercionHandler::DruneCoercionHandler(uint32_t in_stringLength, int16_t in_stringSqlType,
                                           uint32_t in_binaryLength)
    : m_stringLength(in_stringLength), m_stringSqlType(in_stringSqlType), m_binaryLength(in_binaryLength)
{
}

// Answers through the function below, so that callers of either one get the same verdict.
bool DruneCoercionHandler::TakesTextOfAnyLength(const Support::SqlTypeMetadata& in_type)
{
    return IsTextOfAnyLength(in_type);
}

bool DruneCoercionHandler::IsTextOfAnyLength(const Support::SqlTypeMetadata& in_type)
{
    // The user data type of a VARCHAR column with its own length.
    const uint16_t varcharUserDataType = 1;
    // SQL_CHAR and SQL_WCHAR are ruled out by type, and a VARCHAR with its own length by its user
    // data type. So an SQL_VARCHAR with user data type 0 passes, while the same type with user
    // data type 1 does not.
    const int16_t type = in_type.GetSqlType();
    return in_type.IsAnyCharacterType() && (SQL_CHAR != type) && (SQL_WCHAR != type) &&
           (varcharUserDataType != in_type.GetUserDataType());
}

// The attributes are the numbers written in parentheses after the type name, and only DECIMAL
// reads them. DECIMAL gives precision 10 and scale 0, DECIMAL(18) gives 18 and 0, and
// DECIMAL(18,4) gives 18 and 4. VARCHAR(20) gets the configured string length, not 20.
SQLEngine::ICoercionHandler::TypeResult DruneCoercionHandler::CoerceCastType(
    const Support::tavro_wstring& in_typeName, const std::vector<uint32_t>& in_attributes)
{
    const CastTarget* target = FindTarget(in_typeName);
    // An unlisted name yields an empty result and not a guessed type.
    if (nullptr == target)
    {
        return TypeResult();
    }
    // Text takes the configured SQL type, so a cast to STRING is described like the computed
    // strings of MakeType.
    const int16_t sqlType = (CastResult::TEXT == target->m_result) ? m_stringSqlType : target->m_sqlType;
    TypeResult type = Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
                          ->CreateNewSqlTypeMetadata(sqlType, false, Support::TDW_BUFFER_OWNED);
    switch (target->m_result)
    {
    case CastResult::TEXT:
        // A STRING, which holds text of any length.
        type->SetLengthOrIntervalPrecision(m_stringLength);
        // The length set above is only the one reported; this marks that longer text can occur.
        type->SetIsLengthUnbounded(true);
        break;
    case CastResult::BINARY:
        // Taken from the configuration, whatever length was written in the cast.
        type->SetLengthOrIntervalPrecision(m_binaryLength);
        break;
    case CastResult::DECIMAL:
        // The written digits arrive as uint32_t while the metadata takes int16_t, so the
        // conversion is checked: 40000, for example, is past the limit of 32767 and must not wrap
        // to a negative precision.
        type->SetPrecision(in_attributes.empty() ? DEFAULT_DECIMAL_PRECISION
                                                 : Support::tavro_number_cast_throw<int16_t>(
                                                       in_attributes[0], __func__, __FILE__, __LINE__));
        // The scale is the second attribute, so it falls back to 0 when none or only a precision
        // was written.
        type->SetScale((in_attributes.size() < 2) ? int16_t(0)
                                                  : Support::tavro_number_cast_throw<int16_t>(
                                                        in_attributes[1], __func__, __FILE__, __LINE__));
        break;
    case CastResult::TIMESTAMP:
        type->SetPrecision(TIMESTAMP_FRACTION_DIGITS);
        break;
    case CastResult::PLAIN:
        break;
    }
    return type;
}

// Runs in two passes over the kind, because the metadata object can be created only once its SQL
// type is known, and its length or precision can be set only once it exists.
SQLEngine::ICoercionHandler::TypeResult DruneCoercionHandler::MakeType(const SparkType& in_type) const
{
    int16_t sqlType = 0;
    // This switch has no default: a new SparkType kind needs a case here, or sqlType would stay 0.
    switch (in_type.m_kind)
    {
    case SparkType::NONE:
        // The type rules answer NONE where they have no result type, and it is passed on as an
        // empty result.
        return TypeResult();
    case SparkType::BOOLEAN:
        sqlType = SQL_BIT;
        break;
    case SparkType::INTEGRAL:
        // One kind stands for all integer widths; the value itself carries the SQL type of its
        // width.
        sqlType = in_type.m_integralType;
        break;
    case SparkType::FLOAT:
        sqlType = SQL_REAL;
        break;
    case SparkType::DOUBLE:
        sqlType = SQL_DOUBLE;
        break;
    case SparkType::DECIMAL:
        sqlType = SQL_DECIMAL;
        break;
    case SparkType::STRING:
        sqlType = m_stringSqlType;
        break;
    case SparkType::DATE:
        sqlType = SQL_TYPE_DATE;
        break;
    case SparkType::TIMESTAMP:
        sqlType = SQL_TYPE_TIMESTAMP;
        break;
    case SparkType::BINARY:
        sqlType = SQL_VARBINARY;
        break;
    }
    TypeResult type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            sqlType, false, Support::TDW_BUFFER_OWNED);
    switch (in_type.m_kind)
    {
    case SparkType::DECIMAL:
        // Precision and scale were worked out by the type rule and are copied without any further
        // limit here.
        type->SetPrecision(in_type.m_precision);
        type->SetScale(in_type.m_scale);
        break;
    case SparkType::STRING:
        type->SetLengthOrIntervalPrecision(m_stringLength);
        break;
    case SparkType::BINARY:
        type->SetLengthOrIntervalPrecision(m_binaryLength);
        break;
    case SparkType::TIMESTAMP:
        type->SetPrecision(TIMESTAMP_FRACTION_DIGITS);
        break;
    // The remaining kinds keep the precision and length that the factory gave them.
    default:
        break;
    }
    return type;
}

// The pattern for the binary operators below: both operands become SparkType values, the rule
// picks the result, and MakeType describes it. The two trailing numbers are ignored. The operand
// pointers are dereferenced unchecked, so neither may be null.
SQLEngine::ICoercionHandler::TypeResult
DruneCoercionHandler::CoercePlusType(SqlTypeMetadata* in_leftType, SqlTypeMetadata* in_rightType, uint32_t, uint32_t)
{
    return MakeType(ArithmeticResult(SparkArithmetic::ADD, SparkTypeOf(*in_leftType), SparkTypeOf(*in_rightType)));
}

SQLEngine::ICoercionHandler::TypeResult
DruneCoercionHandler::CoerceMinusType(SqlTypeMetadata* in_leftType, SqlTypeMetadata* in_rightType, uint32_t, uint32_t)
{
    // The operands stay in their written order here and in the other operators, so a type rule may
    // treat left and right differently.
    return MakeType(ArithmeticResult(SparkArithmetic::SUBTRACT, SparkTypeOf(*in_leftType), SparkTypeOf(*in_rightType)));
}

SQLEngine::ICoercionHandler::TypeResult DruneCoercionHandler::CoerceMultiplyType(SqlTypeMetadata* in_leftType,
                                                                                 SqlTypeMetadata* in_rightType,
                                                                                 uint32_t, uint32_t)
{
    return MakeType(ArithmeticResult(SparkArithmetic::MULTIPLY, SparkTypeOf(*in_leftType), SparkTypeOf(*in_rightType)));
}

SQLEngine::ICoercionHandler::TypeResult
DruneCoercionHandler::CoerceDivideType(SqlTypeMetadata* in_leftType, SqlTypeMetadata* in_rightType, uint32_t, uint32_t)
{
    return MakeType(ArithmeticResult(SparkArithmetic::DIVIDE, SparkTypeOf(*in_leftType), SparkTypeOf(*in_rightType)));
}

// Types whatever operator arrives here as a remainder.
SQLEngine::ICoercionHandler::TypeResult
DruneCoercionHandler::CoerceOtherType(SqlTypeMetadata* in_leftType, SqlTypeMetadata* in_rightType, uint32_t, uint32_t)
{
    // Text operands give NONE: only numbers have a remainder.
    return MakeType(
        ArithmeticResult(SparkArithmetic::REMAINDER, SparkTypeOf(*in_leftType), SparkTypeOf(*in_rightType)));
}

// A union computes nothing, so it takes the common type that both sides widen to and not an
// arithmetic result.
SQLEngine::ICoercionHandler::TypeResult
DruneCoercionHandler::CoerceUnionType(SqlTypeMetadata* in_leftType, SqlTypeMetadata* in_rightType, uint32_t, uint32_t)
{
    return MakeType(WiderCommonType(SparkTypeOf(*in_leftType), SparkTypeOf(*in_rightType)));
}

// Negation has a rule of its own with a single operand; it is not typed as a subtraction from
// zero.
SQLEngine::ICoercionHandler::TypeResult DruneCoercionHandler::CoerceNegateType(SqlTypeMetadata* in_operandType)
{
    return MakeType(NegationResult(SparkTypeOf(*in_operandType)));
}

// Only SUM and AVG have rules here. Other aggregates give an empty result, and their operand is
// not looked at.
SQLEngine::ICoercionHandler::TypeResult
DruneCoercionHandler::CoerceAggrFunctionType(SQLEngine::SEAggrFunctionID in_function, SqlTypeMetadata* in_operandType)
{
    switch (in_function)
    {
    case SQLEngine::SE_FUNCT_SUM:
        return MakeType(SumResult(SparkTypeOf(*in_operandType)));
    case SQLEngine::SE_FUNCT_AVG:
        return MakeType(AverageResult(SparkTypeOf(*in_operandType)));
    default:
        return TypeResult();
    }
}

Support::tavro_wstring DruneCoercionHandler::GetTimeLiteralDate()
{
    return Support::tavro_wstring(TIME_LITERAL_DAY);
}

int16_t DruneCoercionHandler::GetTimestampFractionDigits()
{
    return TIMESTAMP_FRACTION_DIGITS;
}

// The value is unsigned, so a minus sign is never part of it. 2147483647 gives SQL_INTEGER,
// 2147483648 gives SQL_BIGINT, and 9223372036854775808 gives 0, which stands for no type.
int16_t DruneCoercionHandler::GetIntegerLiteralType(unsigned long long in_value)
{
    if (in_value <= static_cast<unsigned long long>(std::numeric_limits<int32_t>::max()))
    {
        return SQL_INTEGER;
    }
    // Past the BIGINT range Spark's literal is a DECIMAL: the engine's own
    // typing stands.
    return (in_value <= static_cast<unsigned long long>(std::numeric_limits<int64_t>::max())) ? int16_t(SQL_BIGINT)
                                                                                               : int16_t(0);
}

} // namespace Drune
} // namespace Tavro
