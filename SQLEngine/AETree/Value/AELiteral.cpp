/*
 * Implements the literal node for everything but intervals. The constructor strips the quotes,
 * reads the text to choose an SQL type, precision and scale, and passes them to UpdateSqlType,
 * which can be called again later to retype the literal. If a metadata pool is current, equal
 * types are shared through ShareType; otherwise the node owns its type. Both ways go through
 * AdjustType, which fits the type to the text and names the literal kind that goes with it, so
 * kind, SQL type and metadata change together.
 */
#include "SQLEngine/AETree/Value/AELiteral.h"

#include "AELiteralKinds.h"
#include "SQLEngine/AETree/Value/AELiteralMetadataPool.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SupportError.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <sqlext.h>

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AETree/Value/AELiteral";

// The largest number of digits an exact literal holds, named in the error.
const char* const MAX_LITERAL_PRECISION_TEXT = "134";
// Must agree with the text above, which is what the user sees in the error.
constexpr int16_t MAX_DECIMAL_LITERAL_PRECISION = 134;
// An exact literal is typed at least this wide.
constexpr int16_t MIN_EXACT_PRECISION = 38;
// The length of a time and of a timestamp without fraction; a fraction adds
// its digits and the point.
constexpr uint64_t TIME_LENGTH = 8;
constexpr uint64_t TIMESTAMP_LENGTH = 19;

// Built on first use and then shared, so that reading a literal does not build the string again.
const tavro_wstring& Quote()
{
    static const tavro_wstring quote(L"'");
    return quote;
}

const tavro_wstring& Point()
{
    static const tavro_wstring point(L".");
    return point;
}

// The text without one pair of enclosing single quotes; a lone quote is the
// empty text.
tavro_wstring WithoutQuotes(const tavro_wstring& in_text)
{
    // 'abc' has length 5 and gives the three characters from position 1. Text that starts with a
    // quote but does not end in one is returned whole.
    const int32_t length = in_text.GetLength();
    if (!in_text.StartsWith(Quote()))
    {
        return in_text;
    }
    if (1 == length)
    {
        return tavro_wstring(L"");
    }
    return (Quote().CharAt(0) == in_text.CharAt(length - 1)) ? in_text.Substr(1, length - 2) : in_text;
}

// The digits after the last point of the right-trimmed text.
int16_t FractionDigits(const tavro_wstring& in_text)
{
    // For "12.50" followed by blanks the trimmed length is 5 and the point is at 2, so the result
    // is 5 - 2 - 1 = 2. Without the trim, the blanks would count as digits. No point gives 0.
    tavro_wstring trimmed(in_text);
    trimmed.RTrim();
    const int32_t point = trimmed.FindLast(Point());
    return (point < 0) ? int16_t(0) : static_cast<int16_t>(trimmed.GetLength() - point - 1);
}

// Reads a numeric text as an exact value; too many digits raise the engine's
// precision error, any other reader error passes.
void ReadExact(const tavro_wstring& in_text, Support::TDWExactNumericType& out_value)
{
    try
    {
        out_value.Set(in_text, true);
    }
    catch (const Support::SupportException& e)
    {
        // The reader's error is recognized by its message key, since the same exception class also
        // carries its other errors.
        if (e.GetMessageKeyOrText() ==
            Support::SupportError(Support::QI_ERR_TDW_NUMERIC_RANGE).GetMsgKey())
        {
            SETHROW(SE_ERR_MAX_PRECISION_EXCEEDED, in_text, MAX_LITERAL_PRECISION_TEXT);
        }
        throw;
    }
}

// The smallest of the three integer types the literal is typed with; a
// literal that fits TINYINT is typed SMALLINT, one that fits SMALLINT INTEGER.
int16_t IntegerType(const tavro_wstring& in_text, bool in_isUnsigned)
{
    const unsigned long long value = Support::NumberConverter::ConvertWStringToUInt64(in_text, true);
    // For a signed literal 100 gives SMALLINT, 200 INTEGER and 40000 BIGINT; for an unsigned one
    // 200 still gives SMALLINT and 40000 INTEGER.
    const unsigned long long smallLimit = in_isUnsigned ? 255 : 127;
    const unsigned long long integerLimit = in_isUnsigned ? 65535 : 32767;
    return (value <= smallLimit) ? int16_t(SQL_SMALLINT) : (value <= integerLimit) ? int16_t(SQL_INTEGER)
                                                                                    : int16_t(SQL_BIGINT);
}

uint64_t CodeUnitCount(const tavro_wstring& in_text, Support::EncodingType in_encoding)
{
    // In UTF-16 the string's own length is taken as the count, which saves encoding the text.
    if ((Support::ENC_UTF_16LE == in_encoding) || (Support::ENC_UTF_16BE == in_encoding))
    {
        return static_cast<uint64_t>(in_text.GetLength());
    }
    // The length is in code units, not characters: an é in UTF-8 takes two bytes of one-byte units
    // and counts as 2.
    return in_text.GetAsEncodedBytes(in_encoding).size() / Support::EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
}

} // namespace

// The order matters: the type can be chosen once the quotes are off, and the column length and the
// pooled column metadata depend on the finished type.
AELiteral::AELiteral(PSLiteralType in_literalType, const tavro_wstring& in_value, bool in_isWide, bool in_isUnsigned)
    : m_literalType(in_literalType),
      m_value(WithoutQuotes(in_value)),
      m_sqlType(0),
      m_isUnsigned(in_isUnsigned),
      m_columnLength(0)
{
    if (in_value.IsNull() || in_value.IsEmpty())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }

    int16_t sqlType = 0;
    int16_t precision = 0;
    int16_t scale = 0;
    switch (in_literalType)
    {
    case PS_LT_APPROX_NUM:
    case PS_LT_DECIMAL:
    {
        Support::TDWExactNumericType value;
        ReadExact(m_value, value);
        precision = value.GetPrecision();
        // A negative scale, as a number with a positive exponent may have, is raised to 0.
        scale = std::max<int16_t>(value.GetScale(), 0);
        // A value with more digits than a decimal literal can hold becomes a double, and
        // AdjustType then makes its kind PS_LT_APPROX_NUM.
        sqlType = (precision <= MAX_DECIMAL_LITERAL_PRECISION) ? int16_t(SQL_DECIMAL) : int16_t(SQL_DOUBLE);
        break;
    }
    case PS_LT_BINARY:
        sqlType = SQL_BINARY;
        break;
    case PS_LT_CHAR_STR:
        sqlType = in_isWide ? int16_t(SQL_WCHAR) : int16_t(SQL_CHAR);
        break;
    case PS_LT_KEYWORD:
        // Typed as character data, a keyword leaves UpdateSqlType with the kind PS_LT_CHAR_STR.
        sqlType = SQL_CHAR;
        break;
    case PS_LT_DATE:
        // The value is dropped; it is built so that its constructor reads the text before the type
        // is set.
        Support::TDWDate(m_value, true);
        sqlType = SQL_TYPE_DATE;
        break;
    case PS_LT_GUID:
        Support::TDWGuid(m_value, true);
        sqlType = SQL_GUID;
        break;
    case PS_LT_TIME:
        sqlType = SQL_TYPE_TIME;
        // A fraction of zero counts as none: 10:20:30.000 gets precision 0, while 10:20:30.120
        // gets 3, since its written digits are counted.
        precision = (0 == Support::TDWTime(m_value, true).Fraction) ? int16_t(0) : FractionDigits(m_value);
        break;
    case PS_LT_TIMESTAMP:
        sqlType = SQL_TYPE_TIMESTAMP;
        precision = (0 == Support::TDWTimestamp(m_value, true).Fraction) ? int16_t(0) : FractionDigits(m_value);
        break;
    case PS_LT_UNSIGNED_INT:
        sqlType = IntegerType(m_value, in_isUnsigned);
        break;
    default:
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }

    // The prefix has two characters, so the digits can be tested for pairs before it is cut:
    // 0x1A2B has six characters, keeps 1A2B and stands for two bytes. The cut must come before
    // UpdateSqlType, which measures the remaining text.
    if (PS_LT_BINARY == in_literalType)
    {
        if (0 != (m_value.GetLength() % 2))
        {
            SETHROW(SE_ERR_ODD_NUM_HEXDIGITS, m_value);
        }
        // The two-character prefix (0x) goes.
        m_value = m_value.Substr(2);
    }
    // The three-argument form is called directly because precision and scale are already known
    // from the switch.
    UpdateSqlType(sqlType, scale, precision);

    const Support::SqlTypeMetadata* type = ReadMetadata();
    // Other types keep the column length 0 from the initializer list.
    if (type->IsAnyCharacterType() || type->IsBinaryType())
    {
        m_columnLength = Support::tavro_number_cast_throw<uint32_t>(type->GetLengthOrIntervalPrecision(), __func__,
                                                                    __FILE__, __LINE__);
    }
    AELiteralMetadataPool* pool = AELiteralMetadataPool::Current();
    if (nullptr != pool)
    {
        // The pool can look this up by length alone because InitializeColumnMetadata puts nothing
        // else into it that differs between literals. The function passed along makes the metadata
        // from this literal.
        m_sharedColumnMetadata = pool->GetColumnMetadata(m_columnLength, [this] {
            DSI::DSIColumnMetadata metadata(DSI::DSIColumnMetadata::GetDefaultCollation());
            InitializeColumnMetadata(metadata);
            return metadata;
        });
    }
}

void AELiteral::InitializeColumnMetadata(DSI::DSIColumnMetadata& io_columnMetadata)
{
    io_columnMetadata.m_collatingCoercibility = static_cast<DSI::DSICollatingCoercibility>(0);
    io_columnMetadata.m_charOrBinaryLength = m_columnLength;
}

// Null tells the caller that no pooled type is in use, as when the node owns its type.
const Support::SqlTypeMetadata* AELiteral::GetSharedMetadata() const
{
    return m_sharedType.IsNull() ? nullptr : &m_sharedType->GetType();
}

const DSI::DSIColumnMetadata* AELiteral::GetSharedColumnMetadata() const
{
    return m_sharedColumnMetadata.IsNull() ? nullptr : &m_sharedColumnMetadata->GetMetadata();
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AELiteral, AE_NT_VX_LITERAL, VisitLiteral)

tavro_wstring AELiteral::GetLogString() const
{
    const AELiteralKinds::Kind* kind = AELiteralKinds::Find(m_literalType);
    // Interval kinds are in the same table but belong to AEIntervalLiteral, so they are refused
    // like unknown ones.
    if ((nullptr == kind) || (0 != kind->m_intervalSqlType))
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    // One kind covers both integer forms, so the log text depends on the unsigned flag as well.
    const char* text =
        ((PS_LT_UNSIGNED_INT == m_literalType) && !m_isUnsigned) ? AELiteralKinds::SIGNED_INTEGER_TEXT : kind->m_logText;
    return tavro_wstring("AELiteral: ") + m_value + tavro_wstring("; ") + tavro_wstring(text);
}

bool AELiteral::IsEqual(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    return (AE_NT_VX_LITERAL == in_another->GetNodeType()) &&
           IsEqualComprehensive(static_cast<const AELiteral*>(in_another));
}

bool AELiteral::IsEqualComprehensive(const AELiteral* in_another) const
{
    TAVRO_ASSERT(in_another);
    // Kinds must match before texts are looked at, so the decimal 1.0 and the character string
    // '1.0' differ.
    if (m_literalType != in_another->m_literalType)
    {
        return false;
    }
    switch (m_literalType)
    {
    case PS_LT_CHAR_STR:
    case PS_LT_DATE:
    case PS_LT_DECIMAL:
    case PS_LT_TIME:
    case PS_LT_TIMESTAMP:
    case PS_LT_UNSIGNED_INT:
        // The text decides, not the value: the decimals 1.0 and 1.00 are not equal.
        return m_value == in_another->m_value;
    case PS_LT_APPROX_NUM:
    case PS_LT_BINARY:
    case PS_LT_GUID:
        // These texts can contain letters whose case does not change the value, as in 1E5 or the
        // hex digits AB, so they are not compared with the plain operator.
        return m_value.IsEqual(in_another->m_value, false);
    default:
        // A literal of any other kind is equal to nothing, not even to itself.
        return false;
    }
}

// Retypes an existing literal. Precision and scale are read again from the text, because the
// earlier type may not have had any; types without a branch below pass 0 for both.
void AELiteral::UpdateSqlType(int16_t in_sqlType)
{
    if (in_sqlType == m_sqlType)
    {
        return;
    }
    int16_t scale = 0;
    int16_t precision = 0;
    if ((SQL_DECIMAL == in_sqlType) || (SQL_NUMERIC == in_sqlType))
    {
        tavro_wstring trimmed(m_value);
        // The literal may have been a character string until now, with blanks at its end.
        trimmed.RTrim();
        const Support::TDWExactNumericType value(trimmed, true);
        scale = std::max<int16_t>(value.GetScale(), 0);
        precision = value.GetPrecision();
    }
    else if ((SQL_TYPE_TIMESTAMP == in_sqlType) || (SQL_TIMESTAMP == in_sqlType))
    {
        precision = FractionDigits(m_value);
    }
    UpdateSqlType(in_sqlType, scale, precision);
}

// A type that cannot be made or adjusted raises before the literal changes.
void AELiteral::UpdateSqlType(int16_t in_sqlType, int16_t in_scale, int16_t in_precision)
{
    // The pool in force at this moment decides, not the one at construction, so a literal can move
    // between a shared type and one of its own.
    AELiteralMetadataPool* pool = AELiteralMetadataPool::Current();
    if (nullptr != pool)
    {
        ShareType(*pool, in_sqlType, in_scale, in_precision);
    }
    else
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type =
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                in_sqlType, m_isUnsigned, Support::TDW_BUFFER_OWNED);
        // May raise, so it runs on the new type while the literal still has its old kind and
        // metadata.
        const KindChange change = AdjustType(*type, in_sqlType, in_scale, in_precision);
        m_literalType = change.first ? change.second : m_literalType;
        // A shared type left from an earlier call must not remain beside the node's own.
        m_sharedType.Reset();
        SetMetadata(std::move(type));
    }
    // Set last: had it been set before a failure, the next call with this type would return early
    // and leave the old metadata.
    m_sqlType = in_sqlType;
}

void AELiteral::ShareType(AELiteralMetadataPool& io_pool, int16_t in_sqlType, int16_t in_scale, int16_t in_precision)
{
    // The unadjusted type is needed before the key can be made, because its encoding determines
    // the text length.
    const Support::SqlTypeMetadata& factoryType = io_pool.GetFactoryType(in_sqlType, m_isUnsigned);
    // The key holds everything about the literal that AdjustType puts into a type. Character
    // strings of 3 and 4 units thus get separate types, while two integers of the same SQL type
    // and sign share one, as their length is 0.
    const AELiteralMetadataPool::TypeKey key{in_sqlType, m_isUnsigned, in_scale, in_precision,
                                             TextLength(factoryType)};
    Support::SharedPtr<const AELiteralMetadataPool::SharedType> shared = io_pool.FindType(key);
    if (shared.IsNull())
    {
        // The factory type stays unchanged for later literals; only the clone is adjusted.
        Support::AutoPtr<Support::SqlTypeMetadata> type = factoryType.Clone();
        const KindChange change = AdjustType(*type, in_sqlType, in_scale, in_precision);
        shared = io_pool.AddType(key, Support::AutoPtr<AELiteralMetadataPool::SharedType>(
                                          new AELiteralMetadataPool::SharedType(std::move(type), change.first,
                                                                                change.second)));
    }
    // The pooled type carries the kind that AdjustType chose when it was made, so a type found in
    // the pool changes the literal just as a new one does.
    m_literalType = shared->IsKindSet() ? shared->GetKind() : m_literalType;
    // A type of its own, made by a writer earlier, would hide the new one.
    SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata>());
    m_sharedType = std::move(shared);
}

uint64_t AELiteral::TextLength(const Support::SqlTypeMetadata& in_type) const
{
    if (in_type.IsAnyCharacterType())
    {
        return CodeUnitCount(m_value, in_type.GetEncoding());
    }
    // Two hex digits make one byte, so 1A2B has length 2. Types that are neither text nor binary
    // report 0.
    return in_type.IsBinaryType() ? static_cast<uint64_t>(m_value.GetLength() / 2) : 0;
}

// Changes the type passed in but not the literal: the new kind is returned as a flag and a value,
// for the caller to store or to put into the pool with the type.
AELiteral::KindChange AELiteral::AdjustType(Support::SqlTypeMetadata& io_type, int16_t in_sqlType, int16_t in_scale,
                                            int16_t in_precision) const
{
    if (io_type.IsAnyCharacterType())
    {
        io_type.SetLengthOrIntervalPrecision(TextLength(io_type));
        return {true, PS_LT_CHAR_STR};
    }
    if (io_type.IsExactNumericType())
    {
        // A scale larger than the precision would describe more fraction digits than digits in
        // all.
        if (in_scale > in_precision)
        {
            SETHROW_INVALID_ARG_IN(SOURCE_PATH);
        }
        // Precision 5 with scale 2 is widened to 38 with scale 2; precision 50 stays 50.
        io_type.SetPrecision(std::max(MIN_EXACT_PRECISION, in_precision));
        io_type.SetScale(in_scale);
        return {true, PS_LT_DECIMAL};
    }
    if (io_type.IsApproximateNumericType())
    {
        return {true, PS_LT_APPROX_NUM};
    }
    if ((SQL_TYPE_DATE == in_sqlType) || (SQL_DATE == in_sqlType))
    {
        return {true, PS_LT_DATE};
    }
    if ((SQL_TYPE_TIME == in_sqlType) || (SQL_TIME == in_sqlType))
    {
        io_type.SetPrecision(in_precision);
        // Three fraction digits give 8 + 1 + 3 = 12, the length of 10:20:30.120.
        io_type.SetLengthOrIntervalPrecision((0 == in_precision) ? TIME_LENGTH : TIME_LENGTH + 1 + in_precision);
        return {true, PS_LT_TIME};
    }
    if ((SQL_TYPE_TIMESTAMP == in_sqlType) || (SQL_TIMESTAMP == in_sqlType))
    {
        io_type.SetPrecision(in_precision);
        // With three fraction digits the length is 19 + 1 + 3 = 23; without any, there is no point
        // to count either.
        io_type.SetLengthOrIntervalPrecision((0 == in_precision) ? TIMESTAMP_LENGTH
                                                                 : TIMESTAMP_LENGTH + 1 + in_precision);
        return {true, PS_LT_TIMESTAMP};
    }
    if (io_type.IsIntegerType())
    {
        return {true, PS_LT_UNSIGNED_INT};
    }
    if (io_type.IsBinaryType())
    {
        io_type.SetLengthOrIntervalPrecision(TextLength(io_type));
        return {true, PS_LT_BINARY};
    }
    // No branch matched, so the false flag tells the caller to keep the present kind.
    return {false, m_literalType};
}

} // namespace SQLEngine
} // namespace Tavro
