/*
 * Turns the input values an application has bound into the SQL values of a statement's parameters.
 * ConvertInputParamValue sorts out NULL, default and data-at-execution requests first; for other
 * values SizeTarget works out the source length and the target's capacity, and Convert then runs
 * the parameter's converter. That order matters, since the converter works on the lengths set
 * before it. Converters and the answers about unbounded text are cached per parameter number until
 * Reset, which is needed when the types of a parameter change. Two small guard classes alter a
 * column length or a data pointer for the time of one call and put it back afterwards.
 */
#include "ODBC/ParamValueConverter.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/DataParamSource.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <new>

namespace Tavro {
namespace ODBC {

using Support::EncodingInfo;
using Support::SqlCData;
using Support::SqlData;
using Support::SqlTypeMetadata;

namespace {

// The most characters the text of any non-character C value takes: numbers
// of 38 digits with sign and point, timestamps with nine fraction digits,
// intervals with every field, GUIDs.
constexpr uint64_t LONGEST_C_VALUE_TEXT = 64;

bool IsCharacterCType(int16_t in_cType)
{
    return (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType);
}

bool IsTextOrBinaryCType(int16_t in_cType)
{
    return IsCharacterCType(in_cType) || (SQL_C_BINARY == in_cType);
}

// The C type SQL_C_DEFAULT stands for with the SQL type.
int16_t DefaultCTypeOf(const SqlTypeMetadata& in_sqlType)
{
    return Support::TypeConversionInfo::GetSqlTypeForTDWType(
        Support::TypeConversionInfo::GetCDefaultType(in_sqlType.GetTDWType()));
}

// Whether the value is text or bytes, whose length the application states:
// the values that have an empty form.
bool IsSizedByItsLength(int16_t in_cType, const SqlTypeMetadata& in_sqlType)
{
    // A C type that is stated decides alone; the SQL type matters only for SQL_C_DEFAULT.
    if (SQL_C_DEFAULT != in_cType)
    {
        return IsTextOrBinaryCType(in_cType);
    }
    // A column that is neither text nor binary can still have a character C type as its default,
    // and its value is then sized by its length too.
    return in_sqlType.IsCharacterOrBinaryType() || IsCharacterCType(DefaultCTypeOf(in_sqlType));
}

bool AsksForDefault(const int64_t* in_octetLength)
{
    return (nullptr != in_octetLength) && (SQL_DEFAULT_PARAM == *in_octetLength);
}

bool AsksForDataAtExec(const int64_t* in_octetLength)
{
    // Besides SQL_DATA_AT_EXEC, a length can be announced as the offset of -100 minus the length:
    // 500 bytes come as -600, and 0 bytes as -100. The test is therefore true for -100 and below,
    // and false for -99.
    return (nullptr != in_octetLength) &&
           ((SQL_DATA_AT_EXEC == *in_octetLength) || (*in_octetLength < SQL_LEN_DATA_AT_EXEC_OFFSET + 1));
}

// The column length a non-character C value gets in a character or binary
// column of size 0, which means no limit here as for values sent at
// execution: its text, or its bytes for a binary column. 0 when the pair has
// a length of its own.
uint64_t UnsizedColumnLength(const Support::SqlCTypeMetadata& in_cType, const SqlTypeMetadata& in_sqlType)
{
    const int16_t cType = in_cType.GetSqlCType();
    // Text, binary and default C types get 0 here because SizeTarget sizes them from the length of
    // the value itself.
    if (!in_sqlType.IsCharacterOrBinaryType() || (0 != in_sqlType.GetLengthOrIntervalPrecision()) ||
        IsTextOrBinaryCType(cType) || (SQL_C_DEFAULT == cType))
    {
        return 0;
    }
    // A binary column gets whichever is larger: a C value of 16 bytes gets 64, one of 100 bytes
    // gets 100.
    return in_sqlType.IsBinaryType() ? std::max<uint64_t>(in_cType.GetOctetLength(), LONGEST_C_VALUE_TEXT)
                                     : LONGEST_C_VALUE_TEXT;
}

/// Gives a column another length while it lives (none for 0, unless the
/// column is to have no length at all).
class ColumnLengthOverride
{
public:
    // The saved length is read before the body changes it. The unlimited flag wins over in_length
    // and sets the length to 0; without the flag, an in_length of 0 leaves the column alone.
    ColumnLengthOverride(SqlTypeMetadata& io_type, uint64_t in_length, bool in_isUnlimited = false)
        : m_type(io_type),
          m_saved(io_type.GetLengthOrIntervalPrecision()),
          m_isActive(in_isUnlimited || (0 != in_length))
    {
        if (m_isActive)
        {
            m_type.SetLengthOrIntervalPrecision(in_isUnlimited ? 0 : in_length);
        }
    }
    // Runs as well when the code in between throws, so the metadata does not keep the borrowed
    // length.
    ~ColumnLengthOverride()
    {
        if (m_isActive)
        {
            m_type.SetLengthOrIntervalPrecision(m_saved);
        }
    }

    // A copy would restore the saved length a second time, perhaps after someone else had changed
    // it.
    ColumnLengthOverride(const ColumnLengthOverride&) = delete;
    ColumnLengthOverride& operator=(const ColumnLengthOverride&) = delete;

private:
    SqlTypeMetadata& m_type;
    uint64_t m_saved;
    bool m_isActive;
};

// The length is in bytes, not characters. With two-byte code units, 20 bytes are 10 digits and
// give 20 / 4 = 5 bytes; with one-byte units they give 10. The division rounds down, so a single
// digit left over adds nothing.
uint64_t BinaryBytesOfText(uint64_t in_length, Support::EncodingType in_encoding)
{
    // Two characters of hexadecimal text make one byte.
    return in_length / (2u * EncodingInfo::GetNumBytesInCodeUnit(in_encoding));
}

// ODBC lets a null value pointer stand only for NULL and for data sent at
// execution, yet clients bind one with a length of 0 for an empty text
// (LibreOffice Base does): a length of 0 reads nothing, so the value is the
// empty text or bytes. The converters read their source through a pointer
// all the same: while one converts such a value, it points here.
class EmptyValueStandIn
{
public:
    explicit EmptyValueStandIn(SqlCData& io_cData)
        : m_cData(io_cData), m_savedData(io_cData.GetData()), m_savedOffset(io_cData.GetOffset())
    {
        // Zeros enough for the terminator of any encoding.
        static unsigned char s_nothing[8] = {};
        m_cData.SetData(s_nothing);
        m_cData.SetOffset(0);
    }
    ~EmptyValueStandIn()
    {
        m_cData.SetData(m_savedData);
        m_cData.SetOffset(m_savedOffset);
    }

    EmptyValueStandIn(const EmptyValueStandIn&) = delete;
    EmptyValueStandIn& operator=(const EmptyValueStandIn&) = delete;

private:
    SqlCData& m_cData;
    void* m_savedData;
    uint64_t m_savedOffset;
};

// ODBC's length of character data leaves out its terminating NUL, yet some
// clients count it (Qt 6.4 states 62 bytes for 30 characters and their
// terminator): a single NUL code unit ending the stated length is taken as
// that terminator, not as a character of the value. NULs before it stay.
int64_t WithoutCountedTerminator(const void* in_data, int64_t in_length, Support::EncodingType in_encoding)
{
    const auto unit = static_cast<int64_t>(EncodingInfo::GetNumBytesInCodeUnit(in_encoding));
    // Lengths below one code unit, which takes in 0 and negative ones, and lengths that end inside
    // a unit are returned unchanged. This also keeps the read below from starting before the
    // buffer.
    if ((in_length < unit) || (0 != (in_length % unit)))
    {
        return in_length;
    }
    // Needs a buffer that is readable for the whole stated length. All bytes of the last unit must
    // be zero: in two-byte text a character with one zero byte is not a terminator.
    const unsigned char* last = static_cast<const unsigned char*>(in_data) + (in_length - unit);
    const bool isNul = std::all_of(last, last + unit, [](unsigned char in_byte) { return 0 == in_byte; });
    return isNul ? (in_length - unit) : in_length;
}

} // namespace

ParamValueConverter::ParamValueConverter(Statement& in_statement)
    : ParamValueConverter(&in_statement.GetDiagManager(),
                          in_statement.GetParentConnection()->GetDSIConnection()->GetSqlConverterFactory(),
                          in_statement.GetParentConnection()->GetDSIConnection()->GetTypeConversionInfo())
{
    // Only this constructor sets a describer. Objects made from a listener and a factory have
    // none, so TakesTextWhole is false for them and the column length applies.
    m_describer = in_statement.GetIPD();
}

// Takes the cached converters and learnt answers over from the other object, which is why the
// argument is not const. The describer, listener, factory and conversion info are plain pointers
// that both objects then share.
ParamValueConverter::ParamValueConverter(ParamValueConverter& io_other)
    : m_converters(std::move(io_other.m_converters)),
      m_takesTextWhole(std::move(io_other.m_takesTextWhole)),
      m_describer(io_other.m_describer),
      m_listener(io_other.m_listener),
      m_factory(io_other.m_factory),
      m_typeConversionInfo(io_other.m_typeConversionInfo)
{
    io_other.m_converters.DeleteClear();
}

ParamValueConverter::ParamValueConverter(Support::IWarningListener* in_listener,
                                         Support::SqlConverterFactory* in_factory,
                                         Support::TypeConversionInfo* in_typeConversionInfo)
    : m_describer(nullptr), m_listener(in_listener), m_factory(in_factory), m_typeConversionInfo(in_typeConversionInfo)
{
}

// Decides whether the column length is to be ignored for a text value. SizeTarget and GetConverter
// both ask, and they must get the same answer, or the converter's limit would not fit the capacity
// of the target.
bool ParamValueConverter::TakesTextWhole(uint16_t in_parameter, const Support::SqlCTypeMetadata& in_cType,
                                         const SqlTypeMetadata& in_sqlType)
{
    if ((nullptr == m_describer) || !IsCharacterCType(in_cType.GetSqlCType()) || !in_sqlType.IsAnyCharacterType())
    {
        return false;
    }
    if (m_takesTextWhole.size() < in_parameter)
    {
        // -1 marks a parameter that has not been asked about yet; 0 and 1 are the answers.
        m_takesTextWhole.resize(in_parameter, -1);
    }
    signed char& learnt = m_takesTextWhole[in_parameter - 1u];
    if (learnt < 0)
    {
        // The describer is asked once per parameter, and its answer holds until Reset.
        learnt = m_describer->IsDescribedAsUnboundedText(in_parameter) ? 1 : 0;
    }
    return 1 == learnt;
}

ParamValueConverter::~ParamValueConverter() = default;

// Converts straight into the source's own SQL value. The result is false when the data is still to
// come at execution, and true when nothing more is needed for this value.
bool ParamValueConverter::ConvertInputParamValue(const int64_t* in_octetLength, const int64_t* in_indicator,
                                                 SqlCData& io_cData, int64_t in_parameterSet, uint16_t in_parameter,
                                                 DataParamSource& io_source)
{
    bool isDefault = false;
    const bool settled = ConvertInputParamValue(in_octetLength, in_indicator, io_cData, in_parameterSet, in_parameter,
                                                *io_source.GetSqlData(), &isDefault);
    // The flag is only ever raised here; a value that is not a default leaves the source's setting
    // as it was.
    if (isDefault)
    {
        io_source.SetInputDefaultValue(true);
    }
    return settled;
}

// The order of the tests counts. NULL is read from the indicator and goes first, so the length is
// not looked at for it; the requests coded as special lengths must be caught before SizeTarget,
// which would reject them as invalid lengths.
bool ParamValueConverter::ConvertInputParamValue(const int64_t* in_octetLength, const int64_t* in_indicator,
                                                 SqlCData& io_cData, int64_t in_parameterSet, uint16_t in_parameter,
                                                 SqlData& io_target, bool* out_isDefault)
{
    const bool isNull = (nullptr != in_indicator) && (SQL_NULL_DATA == *in_indicator);
    // Set for values that are not NULL as well, so that a holder used for a NULL before does not
    // stay null.
    io_cData.SetNull(isNull);
    if (isNull)
    {
        io_cData.SetDataLength(0);
        // NULL goes through the converter too, but without SizeTarget, as there is no length to
        // work out.
        Convert(io_cData, io_target, in_parameterSet, in_parameter);
        return true;
    }
    if (AsksForDefault(in_octetLength))
    {
        if (nullptr != out_isDefault)
        {
            *out_isDefault = true;
        }
        // Counts as settled although the target was not touched; the caller learns of the default
        // through out_isDefault, if it passed one.
        return true;
    }
    if (AsksForDataAtExec(in_octetLength))
    {
        // Nothing has been sized or converted at this point.
        return false;
    }
    if (nullptr != io_cData.GetData())
    {
        // The offset is added because SizeTarget may search for a terminator, and must start at
        // this value rather than at the start of the buffer.
        SizeTarget(io_cData, io_target, static_cast<const unsigned char*>(io_cData.GetData()) + io_cData.GetOffset(),
                   in_octetLength, in_parameterSet, in_parameter);
        Convert(io_cData, io_target, in_parameterSet, in_parameter);
        return true;
    }
    SizeValueWithoutBuffer(in_octetLength, in_indicator, io_cData, io_target, in_parameterSet, in_parameter);
    const EmptyValueStandIn standIn(io_cData);
    Convert(io_cData, io_target, in_parameterSet, in_parameter);
    return true;
}

// Accepts a missing buffer only with a stated length of 0 and a type that has an empty form. A
// character value then becomes the empty text, while a C integer with the same binding gets the
// null pointer error.
void ParamValueConverter::SizeValueWithoutBuffer(const int64_t* in_octetLength, const int64_t* in_indicator,
                                                 SqlCData& io_cData, SqlData& io_target, int64_t in_parameterSet,
                                                 uint16_t in_parameter)
{
    if ((nullptr == in_octetLength) && (nullptr == in_indicator))
    {
        ThrowInvalidUseOfNullPointerException(in_parameterSet, in_parameter);
    }
    // Covers SQL_NTS as well, since there is no text in which to look for a terminator.
    if ((nullptr == in_octetLength) || (0 != *in_octetLength))
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"InvalidStrOrBuffLen"), in_parameterSet,
                                           static_cast<int32_t>(in_parameter)));
    }
    // A value of a fixed size has no empty form to stand for.
    if (!IsSizedByItsLength(io_cData.GetMetadata()->GetSqlCType(), *io_target.GetMetadata()))
    {
        ThrowInvalidUseOfNullPointerException(in_parameterSet, in_parameter);
    }
    SizeTarget(io_cData, io_target, nullptr, in_octetLength, in_parameterSet, in_parameter);
}

void ParamValueConverter::Convert(SqlCData& io_cData, SqlData& io_target, int64_t in_parameterSet,
                                  uint16_t in_parameter)
{
    // A null result means that there is nothing to report. Otherwise the result is passed on with
    // the parameter and set numbers, so that a diagnostic can name them.
    Support::AutoPtr<Support::ConversionResult> result =
        GetConverter(in_parameter, io_cData, io_target).Convert(io_cData, io_target);
    if (!result.IsNull())
    {
        Support::ConversionUtilities::CheckConversionResult(m_listener, result.Detach(), static_cast<short>(in_parameter),
                                                            in_parameterSet);
    }
}

// Sets the data length of the source and, for character and binary columns, the length of the
// target. in_data may be null only for an empty value. Both the C type as bound and the effective
// one, with SQL_C_DEFAULT resolved, are used further down.
void ParamValueConverter::SizeTarget(SqlCData& io_cData, SqlData& io_target, const void* in_data,
                                     const int64_t* in_octetLength, int64_t in_parameterSet, uint16_t in_parameter)
{
    Support::SqlCTypeMetadata& cType = *io_cData.GetMetadata();
    const SqlTypeMetadata& sqlType = *io_target.GetMetadata();
    const int16_t t = cType.GetSqlCType();
    int16_t effective = t;
    int64_t length = 0;
    if (IsTextOrBinaryCType(t))
    {
        length = GetLengthOfSourceData(in_data, in_octetLength, in_parameterSet, in_parameter);
    }
    else if (SQL_C_DEFAULT == t)
    {
        effective = DefaultCTypeOf(sqlType);
        if (IsSizedByItsLength(t, sqlType))
        {
            length = GetLengthOfSourceData(in_data, in_octetLength, in_parameterSet, in_parameter);
        }
        else
        {
            // A fixed-size value bound as default takes its length from the target.
            length = io_target.GetLength();
            if (sqlType.IsIntervalType())
            {
                // Interval fields the application set itself are kept; only those still at their
                // defaults are filled in from the column.
                if (cType.IsLengthOrIntervalPrecisionDefault())
                {
                    cType.SetLengthOrIntervalPrecision(sqlType.GetLengthOrIntervalPrecision());
                }
                if (cType.IsPrecisionDefault())
                {
                    cType.SetPrecision(sqlType.GetPrecision());
                    cType.SetScale(sqlType.GetScale());
                }
            }
        }
    }
    else
    {
        length = static_cast<int64_t>(cType.GetOctetLength());
    }
    // GetLengthOfSourceData returns SQL_NTS only when there is data, so the searches below do not
    // start from a null pointer.
    if (SQL_NTS == length)
    {
        if (IsCharacterCType(effective))
        {
            length = EncodingInfo::GetNullTerminatedStringLength(in_data, cType.GetEncoding());
        }
        else if (SQL_C_BINARY == effective)
        {
            // The bytes before the first zero byte.
            length = static_cast<int64_t>(std::strlen(static_cast<const char*>(in_data)));
        }
        else
        {
            TAVRO_TRACE(1, "GetSourceTypeAndLength: SQL_NTS for C type %d", static_cast<int>(effective));
            TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"DataConvError")));
        }
    }
    else if (IsCharacterCType(effective) && (nullptr != in_data))
    {
        length = WithoutCountedTerminator(in_data, length, cType.GetEncoding());
    }
    const uint64_t sourceLength = static_cast<uint64_t>(length);
    io_cData.SetDataLength(sourceLength);

    // Other column types need only the source length set above; their target length is left alone.
    if (!sqlType.IsCharacterOrBinaryType())
    {
        return;
    }
    // A marker described as text of any length takes the whole text.
    const uint64_t columnSize =
        TakesTextWhole(in_parameter, cType, sqlType) ? 0 : sqlType.GetLengthOrIntervalPrecision();
    const Support::EncodingType cEncoding = cType.GetEncoding();
    const Support::EncodingType sqlEncoding = sqlType.GetEncoding();
    uint64_t capacity = 0;
    // A column size of 0 means no limit, so the source length alone decides the capacity.
    if ((0 == columnSize) && (SQL_C_BINARY == t))
    {
        capacity = sourceLength;
    }
    else if ((0 == columnSize) && IsCharacterCType(t))
    {
        // Text for a text column needs room for its longest form in the column's encoding. For a
        // binary column it is read as hexadecimal digits.
        capacity = sqlType.IsAnyCharacterType()
                       ? EncodingInfo::GetMaxBytesAfterConversion(sourceLength, cEncoding, sqlEncoding)
                       : BinaryBytesOfText(sourceLength, cEncoding);
    }
    else if (0 != UnsizedColumnLength(cType, sqlType))
    {
        capacity = UnsizedColumnLength(cType, sqlType);
        if (sqlType.IsAnyCharacterType())
        {
            // The 64 counts characters and the capacity counts bytes: with two-byte code units the
            // target gets 128. A binary column has bytes already.
            capacity *= EncodingInfo::GetNumBytesInCodeUnit(sqlEncoding);
        }
    }
    else
    {
        // With a limit, the capacity is the smaller of the column's size and what the value can
        // fill. A binary column of 16 bytes given 20 one-byte hexadecimal digits gets min(16, 10)
        // = 10 bytes.
        capacity = columnSize;
        if (sqlType.IsWideCharacterType())
        {
            // The size of a wide column counts code units, so 10 units of two bytes make 20 bytes.
            // For the other types the size is used as bytes.
            capacity *= EncodingInfo::GetNumBytesInCodeUnit(sqlEncoding);
        }
        if (IsCharacterCType(effective) && sqlType.IsBinaryType())
        {
            capacity = std::min(capacity, BinaryBytesOfText(sourceLength, cEncoding));
        }
        else if (IsCharacterCType(effective))
        {
            capacity =
                std::min(capacity, EncodingInfo::GetMaxBytesAfterConversion(sourceLength, cEncoding, sqlEncoding));
        }
        else if (SQL_C_BINARY == effective)
        {
            capacity = std::min(capacity, sourceLength);
        }
    }
    // SetLength takes 32 bits. Without this test the cast would wrap, and a capacity of 4294967296
    // would become 0.
    if (capacity > UINT32_MAX)
    {
        TAVRO_TRACE(1, "AllocateTargetBuffer: destCapacity=%" PRIu64, capacity);
        TAVRO_TRACE(1, "AllocateTargetBuffer: Throwing: %s", "std::bad_alloc()");
        throw std::bad_alloc();
    }
    io_target.SetLength(static_cast<uint32_t>(capacity));
}

// Returns a length of 0 or more, or SQL_NTS when the caller has to look for the terminator. A
// missing length pointer means the same as SQL_NTS.
int64_t ParamValueConverter::GetLengthOfSourceData(const void* in_data, const int64_t* in_octetLength,
                                                   int64_t in_parameterSet, uint16_t in_parameter)
{
    if ((nullptr != in_octetLength) && (SQL_NTS != *in_octetLength))
    {
        const int64_t length = *in_octetLength;
        // A length of 0 is fine without a buffer, since nothing is read. A length of 5 without
        // one, or a negative length other than SQL_NTS, falls through to the error.
        if ((length >= 0) && ((0 == length) || (nullptr != in_data)))
        {
            return length;
        }
    }
    else if (nullptr != in_data)
    {
        return SQL_NTS;
    }
    TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                       Support::tavro_wstring(L"InvalidStrOrBuffLen"), in_parameterSet,
                                       static_cast<int32_t>(in_parameter)));
}

// Does not return, so callers can rely on the checked condition after the call.
void ParamValueConverter::ThrowInvalidUseOfNullPointerException(int64_t in_parameterSet, uint16_t in_parameter)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_NULL_PTR, Support::ODBC_ERROR,
                                       Support::tavro_wstring(L"InvalidNullPointerInputParamConv"), in_parameterSet,
                                       static_cast<int32_t>(in_parameter)));
}

// Returns the parameter's converter, making it from the types of the first value. Later values
// reuse it without a comparison of types, so Reset must come first when a binding changes. The
// reference is good only until the list is cleared.
Support::ICToSqlConverter& ParamValueConverter::GetConverter(uint16_t in_parameter, SqlCData& in_cData,
                                                             SqlData& in_sqlData)
{
    // Parameter 0 would make the index below wrap around to a huge number.
    TAVRO_ASSERT(0 != in_parameter);
    if (m_converters.size() < in_parameter)
    {
        m_converters.DeleteResize(in_parameter, nullptr);
    }
    Support::ICToSqlConverter* converter = m_converters[in_parameter - 1u];
    if (nullptr == converter)
    {
        // A converter reads the column length when it is made: an unsized
        // column is given the room SizeTarget gives it, for that moment only.
        // A marker described as text of any length makes a converter
        // without a column limit.
        const ColumnLengthOverride unsized(
            *in_sqlData.GetMetadata(), UnsizedColumnLength(*in_cData.GetMetadata(), *in_sqlData.GetMetadata()),
            TakesTextWhole(in_parameter, *in_cData.GetMetadata(), *in_sqlData.GetMetadata()));
        Support::AutoPtr<Support::ICToSqlConverter> made =
            m_factory->CreateNewCToSqlConverter(in_cData, in_sqlData, m_listener);
        // Read before Detach, after which the local pointer no longer holds the converter and the
        // list owns it.
        converter = made.Get();
        m_converters.Reset(in_parameter - 1u, made.Detach());
    }
    return *converter;
}

// Deletes the converters but keeps the number of slots, so each parameter gets a new one at its
// next value. The learnt answers go as well, because a new description of the parameters may
// change them.
void ParamValueConverter::Reset()
{
    const size_t slots = m_converters.size();
    m_converters.DeleteClear();
    m_converters.DeleteResize(slots, nullptr);
    m_takesTextWhole.clear();
}

} // namespace ODBC
} // namespace Tavro
