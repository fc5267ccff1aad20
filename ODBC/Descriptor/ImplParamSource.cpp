/*
 * Presents one implementation parameter descriptor record as a description of that parameter. Type
 * answers come from the record's SqlTypeMetadata, while parameter type, nullability, case
 * sensitivity and the unnamed flag are read through the record's GetField and checked before they
 * become enums or booleans. Those checked reads run inside AsCallback, and RaiseCurrentAsCallback
 * turns a caught exception into a CallbackException. The constructor decides whether the answers
 * come from the caller's record or from a copy owned here.
 */
#include "ODBC/ImplParamSource.h"

#include "ODBC/ImplParamDescriptorRecord.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberCast.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <limits>
#include <typeinfo>

namespace Tavro {
namespace ODBC {

using Support::tavro_wstring;

namespace {

[[noreturn]] void RaiseNotRecognised()
{
    TAVROTHROW(DSI::CallbackException(Support::ODBC_ERROR, tavro_wstring(L"DescFieldNotRecg")));
}

// Narrows a 64-bit length and throws rather than truncates: 4294967295 passes, while 4294967296
// throws where a plain cast would give 0. in_function names the calling method in the exception.
uint32_t CheckedLength(uint64_t in_length, const char* in_function)
{
    if (in_length > std::numeric_limits<uint32_t>::max())
    {
        Support::Impl::ThrowNumberCastException(in_function, __LINE__, Support::Impl::SourceToStr(in_length),
                                                typeid(uint64_t).name(), typeid(uint32_t).name(), __FILE__,
                                                "due to being outside the bound of the new type.");
    }
    return static_cast<uint32_t>(in_length);
}

} // namespace

// The binding flag is sampled in the initialiser list, before the body can clear it on the copy.
// Without a copy the caller's record stays in use, so it must outlive this object; in_record must
// not be null in either case.
ImplParamSource::ImplParamSource(ImplParamDescriptorRecord* in_record, bool in_copy)
    : m_record(in_record), m_bindingChanged(in_record->HasBindingChanged())
{
    if (in_copy)
    {
        m_ownedCopy.Attach(new ImplParamDescriptorRecord(*in_record));
        m_record = m_ownedCopy.Get();
        // m_record already points at the copy, so the caller's record keeps its flag. An
        // input/output parameter's copy is left alone.
        if (SQL_PARAM_INPUT_OUTPUT != m_record->GetParameterType())
        {
            m_record->SetBindingChanged(false);
        }
    }
}

ImplParamSource::~ImplParamSource() = default;

// Must be called from within a catch handler, because it works on the exception being handled. Row
// and column numbers travel along with the diagnostic.
void ImplParamSource::RaiseCurrentAsCallback()
{
    const Support::ErrorException error =
        Support::ErrorException::GetCurrentExceptionAsErrorException(Support::ODBC_ERROR);
    TAVRO_TRACE(1, "CallbackException(e.GetLocalizableDiagnostic(), e.GetRowNumber(), e.GetColumnNumber())");
    throw DSI::CallbackException(error.GetLocalizableDiagnostic(), error.GetRowNumber(), error.GetColumnNumber());
}

// Fits fields held as 16-bit values only; SQL_DESC_CASE_SENSITIVE is read separately into an
// int32_t. No listener, buffer length or length output is passed, as the value has a fixed size.
int16_t ImplParamSource::ReadInt16Field(int16_t in_field) const
{
    int16_t value = 0;
    m_record->GetField(nullptr, in_field, &value, 0, nullptr, false);
    return value;
}

int32_t ImplParamSource::GetIntervalPrecision()
{
    return Support::tavro_number_cast_throw<int>(GetMetadata()->GetLengthOrIntervalPrecision(), "GetIntervalPrecision",
                                                 __FILE__, __LINE__);
}

uint32_t ImplParamSource::GetLength()
{
    return CheckedLength(GetMetadata()->GetLengthOrIntervalPrecision(), "GetLength");
}

tavro_wstring ImplParamSource::GetName()
{
    return m_record->GetName();
}

int32_t ImplParamSource::GetNumPrecRadix()
{
    return GetMetadata()->GetNumPrecRadix();
}

DSI::DSIParameterType ImplParamSource::GetParameterType()
{
    // The check comes before the cast, so no code outside the three ODBC values turns into an enum
    // value.
    return AsCallback([this]() {
        const int16_t type = ReadInt16Field(SQL_DESC_PARAMETER_TYPE);
        if ((SQL_PARAM_INPUT != type) && (SQL_PARAM_INPUT_OUTPUT != type) && (SQL_PARAM_OUTPUT != type))
        {
            TAVROTHROW(DSI::CallbackException(Support::ODBC_ERROR, tavro_wstring(L"InvalidParameterType")));
        }
        return static_cast<DSI::DSIParameterType>(type);
    });
}

int16_t ImplParamSource::GetPrecision()
{
    return GetMetadata()->GetPrecision();
}

int16_t ImplParamSource::GetScale()
{
    return GetMetadata()->GetScale();
}

Support::EncodingType ImplParamSource::GetEncoding()
{
    return GetMetadata()->GetEncoding();
}

int16_t ImplParamSource::GetSqlType()
{
    return GetMetadata()->GetSqlType();
}

DSI::DSINullable ImplParamSource::IsNullable()
{
    return AsCallback([this]() {
        const int16_t nullable = ReadInt16Field(SQL_DESC_NULLABLE);
        if ((SQL_NO_NULLS != nullable) && (SQL_NULLABLE != nullable) && (SQL_NULLABLE_UNKNOWN != nullable))
        {
            RaiseNotRecognised();
        }
        return static_cast<DSI::DSINullable>(nullable);
    });
}

bool ImplParamSource::IsUnsigned()
{
    return GetMetadata()->IsUnsigned();
}

uint16_t ImplParamSource::GetParameterNumber()
{
    return m_record->GetRecordNumber();
}

bool ImplParamSource::IsCaseSensitive()
{
    return AsCallback([this]() {
        int32_t caseSensitive = 0;
        m_record->GetField(nullptr, SQL_DESC_CASE_SENSITIVE, &caseSensitive, 0, nullptr, false);
        if ((0 != caseSensitive) && (1 != caseSensitive))
        {
            RaiseNotRecognised();
        }
        return 1 == caseSensitive;
    });
}

bool ImplParamSource::IsUnnamed()
{
    return AsCallback([this]() {
        const int16_t unnamed = ReadInt16Field(SQL_DESC_UNNAMED);
        if ((SQL_NAMED != unnamed) && (SQL_UNNAMED != unnamed))
        {
            RaiseNotRecognised();
        }
        return SQL_UNNAMED == unnamed;
    });
}

Support::SqlTypeMetadata* ImplParamSource::GetMetadata() const
{
    return m_record->GetMetadata();
}

uint32_t ImplParamSource::GetOctetLength()
{
    const Support::SqlTypeMetadata& metadata = *GetMetadata();
    // Checked for each type, even where the answer comes from another metadata value further down.
    const uint32_t length = CheckedLength(metadata.GetLengthOrIntervalPrecision(), "GetOctetLength");
    if (metadata.IsWideCharacterType())
    {
        // Multiplied in 64 bits and checked again, since a length that fits may not fit in bytes:
        // 3000000000 units of 2 bytes give 6000000000, which throws. A length of 10 gives 20.
        const uint64_t bytes =
            static_cast<uint64_t>(length) * Support::EncodingInfo::GetNumBytesInCodeUnit(metadata.GetEncoding());
        return CheckedLength(bytes, "GetOctetLength");
    }
    if (metadata.IsCharacterOrBinaryType())
    {
        return length;
    }
    return CheckedLength(metadata.GetOctetLength(), "GetOctetLength");
}

int16_t ImplParamSource::GetDataSourceType() const
{
    return static_cast<int16_t>(GetMetadata()->GetUserDataType());
}

bool ImplParamSource::HasBindingChanged()
{
    // The state at construction, whatever has happened to the record's flag since.
    return m_bindingChanged;
}

} // namespace ODBC
} // namespace Tavro
