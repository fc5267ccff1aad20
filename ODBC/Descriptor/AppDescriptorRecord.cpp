#include "ODBC/AppDescriptorRecord.h"

#include "../DataProcessing/OutputEncodings.h"
#include "DSI/IConnection.h"
#include "DescriptorFieldIO.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Attributes.h"
#include "ODBC/DescriptorHelper.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using DescriptorFieldIO::Read;
using DescriptorFieldIO::Write;
using Support::ErrorException;
using Support::SqlCTypeMetadata;
using Support::tavro_wstring;

namespace {

// Encodings are numbered below this bound.
constexpr uint32_t ENCODING_COUNT = 141;

[[noreturn]] void RaiseNotAField()
{
    TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidDescFieldIdent")));
}

[[noreturn]] void RaiseRejectedValue(const wchar_t* in_key)
{
    TAVROTHROW(ErrorException(Support::DIAG_INVALID_ATTR_VAL, Support::ODBC_ERROR, tavro_wstring(in_key)));
}

bool IsNumeric(const SqlCTypeMetadata& in_metadata)
{
    return in_metadata.IsApproximateNumericType() || in_metadata.IsExactNumericType();
}

bool IsDatetimeOrInterval(const SqlCTypeMetadata& in_metadata)
{
    return in_metadata.IsDatetimeType() || in_metadata.IsIntervalType();
}

} // namespace

AppDescriptorRecord::AppDescriptorRecord(DSI::IConnection* in_connection, AppDescriptor* in_parent,
                                         uint16_t in_recordNumber)
    : DescriptorRecord(in_connection, SQL_C_DEFAULT, 0),
      m_value(in_connection->GetSqlCDataPool()->Get(SQL_C_DEFAULT)),
      m_indicatorPtr(nullptr),
      m_octetLengthPtr(nullptr),
      m_bindOffset(0),
      m_lengthIndicatorOffset(0),
      m_lengthIndicatorStride(0),
      m_bindType(SQL_BIND_BY_COLUMN),
      m_parent(in_parent),
      m_recordNumber(in_recordNumber)
{
}

AppDescriptorRecord::~AppDescriptorRecord()
{
    GetDSIConnection()->GetSqlCDataPool()->Release(m_value);
}

bool AppDescriptorRecord::IsSupportedField(int16_t in_field)
{
    switch (in_field)
    {
    case SQL_DESC_CONCISE_TYPE:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    case SQL_DESC_NUM_PREC_RADIX:
    case SQL_DESC_TYPE:
    case SQL_DESC_LENGTH:
    case SQL_DESC_OCTET_LENGTH_PTR:
    case SQL_DESC_PRECISION:
    case SQL_DESC_SCALE:
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    case SQL_DESC_INDICATOR_PTR:
    case SQL_DESC_DATA_PTR:
    case SQL_DESC_OCTET_LENGTH:
        return true;
    default:
        return false;
    }
}

bool AppDescriptorRecord::IsSupportedSDKField(int16_t in_field)
{
    return DESC_FIELD_VALUE_ENCODING == in_field;
}

bool AppDescriptorRecord::IsLegalGeneralType(int16_t in_type) const
{
    return GetDSIConnection()->GetTypeConversionInfo()->IsSupportedCType(in_type);
}

bool AppDescriptorRecord::SetConciseType(int16_t in_type)
{
    if (!IsLegalConciseType(in_type))
    {
        TAVROTHROW(InvalidCTypeException(tavro_wstring(L"IllegalDescConciseType")));
    }
    const bool changed = (in_type != GetConciseType());
    m_value->SetSqlCType(in_type);
    SetTypeAndIntervalCode(in_type);
    return changed;
}

SqlCTypeMetadata* AppDescriptorRecord::GetMetadata() const
{
    return m_value->GetMetadata();
}

int16_t AppDescriptorRecord::GetConciseType() const
{
    return GetMetadata()->GetSqlCType();
}

void* AppDescriptorRecord::GetDataPtr() const
{
    return m_value->GetData();
}

void AppDescriptorRecord::NoteWrite()
{
    // The default record has no parent and is never written.
    if (nullptr != m_parent)
    {
        m_parent->NoteBindingChange();
    }
}

void AppDescriptorRecord::CountChange()
{
    TAVRO_ASSERT(m_parent);
    m_parent->IncrementChangeCounter(m_recordNumber);
}

void AppDescriptorRecord::Unbind()
{
    m_value->DetachBuffer();
}

void AppDescriptorRecord::SetDataPtr(void* in_data)
{
    if (nullptr == in_data)
    {
        Unbind();
        return;
    }
    m_value->SetData(in_data);
}

void AppDescriptorRecord::SetField(Support::IWarningListener* /* in_listener */, int16_t in_field, void* in_value,
                                   int32_t /* in_length */)
{
    NoteWrite();
    SqlCTypeMetadata& metadata = *GetMetadata();
    const bool isInterval = (SQL_INTERVAL == GetVerboseType());
    switch (in_field)
    {
    case SQL_DESC_CONCISE_TYPE:
        if (SetConciseType(Read<int16_t>(in_value)))
        {
            CountChange();
        }
        return;
    case SQL_DESC_TYPE:
    {
        const int16_t type = Read<int16_t>(in_value);
        const bool differs = (type != GetConciseType());
        SetType(type);
        if (differs)
        {
            CountChange();
        }
        return;
    }
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    {
        const int32_t value = Read<int32_t>(in_value);
        const uint64_t length = static_cast<uint64_t>(static_cast<int64_t>(value));
        bool changed =
            metadata.IsLengthOrIntervalPrecisionDefault() || (length != metadata.GetLengthOrIntervalPrecision());
        metadata.SetLengthOrIntervalPrecision(length);
        metadata.SetLengthOrIntervalPrecisionOverridden();
        if (!isInterval)
        {
            changed = changed || (static_cast<int16_t>(value) != metadata.GetPrecision());
            metadata.SetPrecision(static_cast<int16_t>(value));
        }
        Unbind();
        if (changed)
        {
            CountChange();
        }
        return;
    }
    case SQL_DESC_NUM_PREC_RADIX:
    {
        const int32_t radix = Read<int32_t>(in_value);
        if ((0 != radix) && (2 != radix) && (10 != radix))
        {
            RaiseRejectedValue(L"InvalidNumPrecRadix");
        }
        if (radix != metadata.GetNumPrecRadix())
        {
            metadata.SetNumPrecRadix(radix);
            CountChange();
        }
        return;
    }
    case SQL_DESC_LENGTH:
    {
        const uint64_t length = Read<uint64_t>(in_value);
        bool changed = (length != metadata.GetLengthOrIntervalPrecision());
        metadata.SetLengthOrIntervalPrecision(length);
        if (!isInterval)
        {
            changed = changed || (static_cast<int16_t>(length) != metadata.GetPrecision());
            metadata.SetPrecision(static_cast<int16_t>(length));
        }
        Unbind();
        if (changed)
        {
            CountChange();
        }
        return;
    }
    case SQL_DESC_PRECISION:
    {
        const int16_t precision = Read<int16_t>(in_value);
        bool changed = metadata.IsPrecisionDefault() || (precision != metadata.GetPrecision());
        metadata.SetPrecision(precision);
        metadata.SetPrecisionOverridden();
        if (isInterval)
        {
            changed = changed || (precision != metadata.GetScale());
            metadata.SetScale(precision);
        }
        else
        {
            const uint64_t length = static_cast<uint64_t>(static_cast<int64_t>(precision));
            changed = changed || (length != metadata.GetLengthOrIntervalPrecision());
            metadata.SetLengthOrIntervalPrecision(length);
        }
        Unbind();
        if (changed)
        {
            CountChange();
        }
        return;
    }
    case SQL_DESC_SCALE:
    {
        const int16_t scale = Read<int16_t>(in_value);
        bool changed = (scale != metadata.GetScale());
        metadata.SetScale(scale);
        if (isInterval)
        {
            changed = changed || (scale != metadata.GetPrecision());
            metadata.SetPrecision(scale);
        }
        Unbind();
        if (changed)
        {
            CountChange();
        }
        return;
    }
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    {
        const int16_t code = Read<int16_t>(in_value);
        const bool changed = (code != GetIntervalCode());
        SetIntervalCode(code);
        Unbind();
        if (changed)
        {
            CountChange();
        }
        return;
    }
    case SQL_DESC_OCTET_LENGTH:
    {
        const uint64_t length = static_cast<uint64_t>(Read<int64_t>(in_value));
        const bool changed = (length != metadata.GetOctetLength());
        metadata.SetOctetLength(length);
        Unbind();
        if (changed)
        {
            CountChange();
        }
        return;
    }
    case SQL_DESC_DATA_PTR:
        CheckConsistency(GetConciseType(), metadata);
        SetDataPtr(in_value);
        return;
    case SQL_DESC_INDICATOR_PTR:
        m_indicatorPtr = static_cast<int64_t*>(in_value);
        return;
    case SQL_DESC_OCTET_LENGTH_PTR:
        m_octetLengthPtr = static_cast<int64_t*>(in_value);
        return;
    case DESC_FIELD_VALUE_ENCODING:
    {
        const int32_t encoding = Read<int32_t>(in_value);
        if (static_cast<uint32_t>(encoding) >= ENCODING_COUNT)
        {
            RaiseRejectedValue(L"InvalidEncodingType");
        }
        if (encoding != metadata.GetEncoding())
        {
            metadata.SetEncoding(static_cast<Support::EncodingType>(encoding));
            CountChange();
        }
        return;
    }
    default:
        RaiseNotAField();
    }
}

void AppDescriptorRecord::GetField(Support::IWarningListener* /* in_listener */, int16_t in_field, void* out_value,
                                   int32_t /* in_bufferLength */, int32_t* out_length,
                                   bool /* in_lengthsInChars */) const
{
    const SqlCTypeMetadata& metadata = *GetMetadata();
    switch (in_field)
    {
    case SQL_DESC_CONCISE_TYPE:
        Write(GetConciseType(), out_value, out_length);
        return;
    case SQL_DESC_TYPE:
        Write(GetVerboseType(), out_value, out_length);
        return;
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    {
        const int32_t value = IsNumeric(metadata) ? static_cast<int32_t>(metadata.GetPrecision())
                                                  : static_cast<int32_t>(metadata.GetLengthOrIntervalPrecision());
        Write(value, out_value, out_length);
        return;
    }
    case SQL_DESC_NUM_PREC_RADIX:
        Write(metadata.GetNumPrecRadix(), out_value, out_length);
        return;
    case SQL_DESC_LENGTH:
    {
        const uint64_t value = IsNumeric(metadata)
                                   ? static_cast<uint64_t>(static_cast<int64_t>(metadata.GetPrecision()))
                                   : metadata.GetLengthOrIntervalPrecision();
        Write(value, out_value, out_length);
        return;
    }
    case SQL_DESC_PRECISION:
    {
        const int16_t value = (IsNumeric(metadata) || IsDatetimeOrInterval(metadata))
                                  ? metadata.GetPrecision()
                                  : static_cast<int16_t>(metadata.GetLengthOrIntervalPrecision());
        Write(value, out_value, out_length);
        return;
    }
    case SQL_DESC_SCALE:
        Write(IsDatetimeOrInterval(metadata) ? metadata.GetPrecision() : metadata.GetScale(), out_value, out_length);
        return;
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        Write(GetIntervalCode(), out_value, out_length);
        return;
    case SQL_DESC_OCTET_LENGTH:
        Write(static_cast<int64_t>(metadata.GetOctetLength()), out_value, out_length);
        return;
    case SQL_DESC_DATA_PTR:
        Write(GetDataPtr(), out_value, out_length);
        return;
    case SQL_DESC_INDICATOR_PTR:
        Write(m_indicatorPtr, out_value, out_length);
        return;
    case SQL_DESC_OCTET_LENGTH_PTR:
        Write(m_octetLengthPtr, out_value, out_length);
        return;
    case DESC_FIELD_VALUE_ENCODING:
        Write(static_cast<int32_t>(metadata.GetEncoding()), out_value, out_length);
        return;
    default:
        RaiseNotAField();
    }
}

void AppDescriptorRecord::SetCustomField(Support::IWarningListener* /* in_listener */, int16_t in_field, void* in_value,
                                         int32_t in_length)
{
    NoteWrite();
    SqlCTypeMetadata& metadata = *GetMetadata();
    const Support::AttributeType type = GetCUtilities().GetCustomMetadataFieldType(in_field);
    Support::AutoPtr<Support::AttributeData> value = Attributes::MakeNewAttrData(in_value, type, in_length);
    const Support::AttributeData* current = metadata.GetField(in_field);
    const bool changed = (nullptr == current) || (*current != *value);
    metadata.SetField(in_field, std::move(value));
    if (changed)
    {
        CountChange();
    }
}

void AppDescriptorRecord::GetCustomField(Support::IWarningListener* in_listener, int16_t in_field, void* out_value,
                                         int32_t in_bufferLength, int32_t* out_length) const
{
    const Support::AttributeData* value = GetMetadata()->GetField(in_field);
    if (nullptr == value)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidDescFieldIdent")));
    }
    Attributes::ExtractAttrData(in_listener, *value, in_bufferLength, out_value, out_length);
}

void AppDescriptorRecord::OverrideEncodingIfNeeded(const Support::SqlTypeMetadata& in_sqlType)
{
    if (SQL_C_DEFAULT != GetConciseType())
    {
        return;
    }
    NoteWrite();
    const int16_t defaultType = Support::TypeConversionInfo::GetSqlTypeForTDWType(
        Support::TypeConversionInfo::GetCDefaultType(in_sqlType.GetTDWType()));
    if (SQL_WCHAR == defaultType)
    {
        GetMetadata()->SetEncoding(GetDriverManagerWideEncoding());
    }
    else if (SQL_CHAR == defaultType)
    {
        GetMetadata()->SetEncoding(GetAppCharEncoding(*GetDSIConnection()));
    }
}

uint64_t AppDescriptorRecord::GetDataStride() const
{
    if (SQL_BIND_BY_COLUMN != m_bindType)
    {
        return m_bindType;
    }
    const SqlCTypeMetadata& metadata = *GetMetadata();
    return metadata.IsFixedLength() ? metadata.GetFixedOctetLength() : metadata.GetOctetLength();
}

} // namespace ODBC
} // namespace Tavro
