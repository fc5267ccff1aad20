/*
 * Stores the attributes of one SQL type and derives its column size, display size and octet length
 * from them. The type code, user type and flags have to be set first, because the setters for
 * precision and length pick their checks by them. The size getters compute their result for
 * character, binary, exact numeric, time, timestamp and interval types, and return the stored size
 * for the rest. A change of sign is passed to the factory, which writes the dependent fields back
 * into this object. CheckValidity catches what SetScale lets through.
 */
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <limits>

namespace Tavro {
namespace Support {

namespace {

constexpr int16_t SQL_DECIMAL_CODE = 3;
// Limits the leading digits of an interval as well as the fraction digits. ThrowPrecisionExceeded
// spells the limit out as the text "9", so the two must change together.
constexpr int16_t MAX_FRACTION_PRECISION = 9;
// The digits of the largest exact numeric this driver holds: its display
// size is fixed whatever the declared precision.
constexpr uint32_t DECIMAL_DISPLAY_DIGITS = 134;
// The 134 display digits plus a sign and a point.
constexpr uint64_t DECIMAL_OCTET_LENGTH = 136;

[[noreturn]] void ThrowPrecisionExceeded(const tavro_wstring& in_value)
{
    TAVROTHROW(BadPrecisionException(
        SupportError(QI_ERR_PREC_EXCEEDED),
        std::vector<LocalizableString>{LocalizableString(in_value), LocalizableString(tavro_wstring(L"9"))}));
}

[[noreturn]] void ThrowPrecisionBelowZero()
{
    TAVROTHROW(BadPrecisionException(SupportError(QI_ERR_PREC_LESS_THAN_ZERO)));
}

} // namespace

// Starts without a type and with both sizes 0, which is what a row's KEEP leaves on new metadata.
// The factory's address is kept for later sign changes, so the factory must outlive this object.
SqlTypeMetadata::SqlTypeMetadata(SqlTypeMetadataFactory& in_factory)
    : TypeMetadata(TDW_SQL_NOTYPE),
      m_factory(&in_factory),
      m_columnSize(0),
      m_displaySize(0),
      m_sqlType(0),
      m_userDataType(0),
      m_verboseType(0),
      m_dataTypeVersion(1),
      m_intervalCode(0),
      m_lengthOrIntervalPrecision(0),
      m_scale(0),
      m_precision(0),
      m_bufferOwnership(TDW_BUFFER_OWNED),
      m_isFixedPrecScale(false),
      m_isUnsigned(false),
      m_isWideType(false),
      m_isLengthUnbounded(false),
      m_hasPrecision(false)
{
}

// Copies field by field, so a member added to the class must be added here too, or the target
// silently keeps its old value.
SqlTypeMetadata& SqlTypeMetadata::operator=(const SqlTypeMetadata& in_other)
{
    if (this != &in_other)
    {
        // The owning factory stays: it decides this object's signedness.
        TypeMetadata::operator=(in_other);
        m_columnSize = in_other.m_columnSize;
        m_displaySize = in_other.m_displaySize;
        m_sqlType = in_other.m_sqlType;
        m_userDataType = in_other.m_userDataType;
        m_verboseType = in_other.m_verboseType;
        m_dataTypeVersion = in_other.m_dataTypeVersion;
        m_intervalCode = in_other.m_intervalCode;
        m_lengthOrIntervalPrecision = in_other.m_lengthOrIntervalPrecision;
        m_scale = in_other.m_scale;
        m_precision = in_other.m_precision;
        m_createParams = in_other.m_createParams;
        m_literalPrefix = in_other.m_literalPrefix;
        m_literalSuffix = in_other.m_literalSuffix;
        m_localTypeName = in_other.m_localTypeName;
        m_typeName = in_other.m_typeName;
        m_bufferOwnership = in_other.m_bufferOwnership;
        m_isFixedPrecScale = in_other.m_isFixedPrecScale;
        m_isUnsigned = in_other.m_isUnsigned;
        m_isWideType = in_other.m_isWideType;
        m_isLengthUnbounded = in_other.m_isLengthUnbounded;
        m_hasPrecision = in_other.m_hasPrecision;
    }
    return *this;
}

SqlTypeMetadata::~SqlTypeMetadata() = default;

// Checks exact numerics only. SetScale stores any value, so a negative scale first raises an error
// here.
void SqlTypeMetadata::CheckValidity() const
{
    if (!IsExactNumericType())
    {
        return;
    }
    if (m_precision < 0)
    {
        ThrowPrecisionBelowZero();
    }
    if (m_scale < 0)
    {
        TAVROTHROW(BadScaleException(SupportError(QI_ERR_SCALE_LESS_THAN_ZERO)));
    }
}

// Accepts 0 to 9 and returns the value, so that a setter can check and store in one expression.
uint64_t CheckLeadingDigits(uint64_t in_digits)
{
    if (in_digits > static_cast<uint64_t>(MAX_FRACTION_PRECISION))
    {
        ThrowPrecisionExceeded(NumberConverter::ConvertUInt64ToWString(in_digits));
    }
    return in_digits;
}

// The narrowing cannot lose anything, as values above 9 have already thrown.
int16_t CheckFractionDigits(uint64_t in_digits)
{
    return static_cast<int16_t>(CheckLeadingDigits(in_digits));
}

// The sign is tested before the cast: -1 would become 18446744073709551615 and be reported as too
// large instead of below zero.
int16_t CheckFractionDigits(int16_t in_digits)
{
    if (in_digits < 0)
    {
        ThrowPrecisionBelowZero();
    }
    return CheckFractionDigits(static_cast<uint64_t>(in_digits));
}

bool SqlTypeMetadata::IsDecimalWithStandardType() const
{
    return SQL_DECIMAL_CODE == m_sqlType && 0 == m_userDataType;
}

void SqlTypeMetadata::CheckPrecisionRange(int16_t in_precision) const
{
    if (in_precision > MAX_FRACTION_PRECISION)
    {
        ThrowPrecisionExceeded(NumberConverter::ConvertInt16ToWString(in_precision));
    }
    if (in_precision < 0)
    {
        ThrowPrecisionBelowZero();
    }
}

// Checks come before the store, so a rejected value leaves the old precision in place. Intervals,
// times and timestamps allow 0 to 9. Exact numerics refuse negatives and also get a new octet
// length: precision 38 gives 40 for NUMERIC, but 136 for a DECIMAL with user type 0. That choice
// is made now, so the user type must be set before the precision.
void SqlTypeMetadata::SetPrecision(int16_t in_precision)
{
    if (IsIntervalType() || TDW_SQL_TYPE_TIME == GetTDWType() || TDW_SQL_TYPE_TIMESTAMP == GetTDWType())
    {
        CheckPrecisionRange(in_precision);
    }
    else if (IsExactNumericType())
    {
        if (in_precision < 0)
        {
            ThrowPrecisionBelowZero();
        }
        // The text of the value: its digits, a sign and a point.
        SetOctetLength(IsDecimalWithStandardType() ? DECIMAL_OCTET_LENGTH : static_cast<uint64_t>(in_precision) + 2);
    }
    m_precision = in_precision;
}

void SqlTypeMetadata::SetScale(int16_t in_scale)
{
    m_scale = in_scale;
}

// For intervals the value is the number of leading digits, at most 9; for other types it is a
// length and is stored unchecked.
void SqlTypeMetadata::SetLengthOrIntervalPrecision(uint64_t in_length)
{
    m_lengthOrIntervalPrecision = IsIntervalType() ? CheckLeadingDigits(in_length) : in_length;
}

// The sign also decides other fields, such as the TDWType of integers, so the factory makes the
// change. It stores the flag through StoreIsUnsigned, since calling this method for that would
// lead back to the factory.
void SqlTypeMetadata::SetIsUnsigned(bool in_isUnsigned)
{
    m_factory->SetTypeSign(*this, in_isUnsigned);
}

// Must run after the type flags are set, as the answer is derived from them and then kept in a
// field.
void SqlTypeMetadata::OnSqlTypeSet()
{
    m_hasPrecision = IsApproximateNumericType() || IsExactNumericType() || IsTimeType() || IsIntervalType();
}

AutoPtr<SqlTypeMetadata> SqlTypeMetadata::Clone() const
{
    return AutoPtr<SqlTypeMetadata>(new SqlTypeMetadata(*this));
}

// Reached when the metadata counts as an interval but its code lies outside 101 to 113. That is a
// programming error, so the process ends instead of throwing.
void SqlTypeMetadata::AbortNotAnInterval() const
{
    tavro_abort(__func__, __FILE__, __LINE__, "%d is not an interval SQL type", static_cast<int>(m_sqlType));
}

// A timestamp with precision 6 gives 19 + 1 + 6 = 26, a time with precision 0 gives 8. Without a
// fraction the point is left out too.
uint32_t SqlTypeMetadata::TimeSize() const
{
    // "hh:mm:ss" or "yyyy-mm-dd hh:mm:ss", then a point and the fraction.
    const uint32_t whole = (TDW_SQL_TYPE_TIME == GetTDWType()) ? 8 : 19;
    return (0 == m_precision) ? whole : whole + 1 + static_cast<uint32_t>(m_precision);
}

// Computed on each call, so the result follows later changes of either precision.
uint32_t SqlTypeMetadata::IntervalColumnSize() const
{
    const uint32_t leading = static_cast<uint32_t>(m_lengthOrIntervalPrecision);
    const uint32_t fraction = static_cast<uint32_t>(m_precision);
    // Each further field adds a separator and two digits; seconds with a
    // fraction add the point and the fraction digits.
    switch (m_sqlType)
    {
    case 101:
    case 102:
    case 103:
    case 104:
    case 105:
        return leading;
    case 106:
        // With 2 leading and 6 fraction digits this is 9, as in "ss.ffffff".
        return (0 == fraction) ? leading : leading + fraction + 1;
    case 107:
    case 108:
    case 111:
        return leading + 3;
    case 109:
        return leading + 6;
    case 110:
        // Three further fields take 9 characters: 2 leading digits give 11 without a fraction, and
        // 2 + 6 + 10 = 18 with 6 fraction digits, as in "dd hh:mm:ss.ffffff".
        return (0 == fraction) ? leading + 9 : leading + fraction + 10;
    case 112:
        return (0 == fraction) ? leading + 6 : leading + fraction + 7;
    case 113:
        return (0 == fraction) ? leading + 3 : leading + fraction + 4;
    default:
        AbortNotAnInterval();
    }
}

uint32_t SqlTypeMetadata::IntervalDisplaySize() const
{
    const uint32_t leading = static_cast<uint32_t>(m_lengthOrIntervalPrecision);
    const uint32_t fraction = static_cast<uint32_t>(m_precision);
    // As the column size, with a sign; the point is always counted.
    switch (m_sqlType)
    {
    case 101:
    case 102:
    case 103:
    case 104:
    case 105:
        return leading + 1;
    case 106:
        return leading + fraction + 2;
    case 107:
    case 108:
    case 111:
        return leading + 4;
    case 109:
        return leading + 7;
    // With 2 leading and 6 fraction digits this gives 19, one more than the column size of 18.
    // Without a fraction it gives 13 against 11, for the sign and the point.
    case 110:
        return leading + fraction + 11;
    case 112:
        return leading + fraction + 8;
    case 113:
        return leading + fraction + 5;
    default:
        AbortNotAnInterval();
    }
}

// The argument matters for character and binary types only. Exact numerics count digits alone,
// without sign or point.
uint32_t SqlTypeMetadata::GetColumnSize(uint32_t in_length) const
{
    if (IsCharacterOrBinaryType())
    {
        return in_length;
    }
    if (IsExactNumericType())
    {
        return static_cast<uint32_t>(m_precision);
    }
    if (TDW_SQL_TYPE_TIME == GetTDWType() || TDW_SQL_TYPE_TIMESTAMP == GetTDWType())
    {
        return TimeSize();
    }
    if (!IsIntervalType())
    {
        return m_columnSize;
    }
    return IntervalColumnSize();
}

// Character and binary lengths return before the narrowing and keep their full 64 bits. For other
// types the length must fit in 32 bits, although the size does not depend on it.
uint64_t SqlTypeMetadata::GetColumnSize(uint64_t in_length) const
{
    if (IsCharacterOrBinaryType())
    {
        return in_length;
    }
    return GetColumnSize(tavro_number_cast_throw<uint32_t>(in_length, "GetColumnSize", __FILE__, __LINE__));
}

// Tests the types in much the same order as GetColumnSize, but splits binary from character
// because its bytes are shown as digits.
uint32_t SqlTypeMetadata::GetDisplaySize(uint32_t in_length) const
{
    if (IsAnyCharacterType())
    {
        return in_length;
    }
    if (IsBinaryType())
    {
        // Two hexadecimal digits per byte.
        return 2 * in_length;
    }
    if (IsExactNumericType())
    {
        const uint32_t digits =
            IsDecimalWithStandardType() ? DECIMAL_DISPLAY_DIGITS : static_cast<uint32_t>(m_precision);
        // A sign and a point, and a leading zero when all digits are
        // fraction digits and that zero is shown.
        const bool leadingZero =
            (digits == static_cast<uint32_t>(m_scale)) && ConversionUtilities::s_keepNumstringLeadingZero;
        // Precision 5 with scale 5 gives 8 when the zero is kept, as in "-0.12345", otherwise 7. A
        // standard DECIMAL compares its scale with 134, not with its declared precision.
        return leadingZero ? digits + 3 : digits + 2;
    }
    if (TDW_SQL_TYPE_TIME == GetTDWType() || TDW_SQL_TYPE_TIMESTAMP == GetTDWType())
    {
        return TimeSize();
    }
    if (IsIntervalType())
    {
        return IntervalDisplaySize();
    }
    return m_displaySize;
}

} // namespace Support
} // namespace Tavro
