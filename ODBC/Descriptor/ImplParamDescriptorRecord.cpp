#include "ODBC/ImplParamDescriptorRecord.h"

#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "DSI/ODBCSemantics.h"
#include "DescriptorFieldIO.h"
#include "ODBC/Attributes.h"
#include "ODBC/DescriptorHelper.h"
#include "ODBC/Driver.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ICU/IODBCStringConverter.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/trace.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using DescriptorFieldIO::Read;
using DescriptorFieldIO::Write;
using Support::ErrorException;
using Support::SqlTypeMetadata;
using Support::tavro_wstring;

namespace {

// ODBC 3.80, from which applications may bind stream parameters.
constexpr int32_t ODBC_VERSION_380 = 380;
constexpr int16_t PARAM_INPUT_STREAM = 16;
constexpr int16_t PARAM_OUTPUT_STREAM = 8;
constexpr uint64_t MAX_SMALLINT = 32767;

[[noreturn]] void RaiseNotAField()
{
    TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidDescFieldIdent")));
}

int32_t ReadOdbcVersion(DSI::IConnection* in_connection)
{
    DSI::IEnvironment* environment = in_connection->GetParentEnvironment();
    const Support::AttributeData* version =
        (nullptr == environment) ? nullptr : environment->GetProperty(DSI::DSI_ENV_ODBC_VERSION);
    return (nullptr == version) ? 3 : version->GetInt32Value();
}

int16_t AsFlag(bool in_value)
{
    return in_value ? 1 : 0;
}

} // namespace

ImplParamDescriptorRecord::ImplParamDescriptorRecord(DSI::IConnection* in_connection, uint16_t in_recordNumber)
    : DescriptorRecord(in_connection, SQL_C_DEFAULT, 0),
      m_metadata(in_connection->GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(0, false)),
      m_parameterType(SQL_PARAM_INPUT),
      m_nullable(SQL_NULLABLE),
      m_caseSensitive(0),
      m_unnamed(SQL_UNNAMED),
      m_recordNumber(in_recordNumber),
      m_bindingChanged(true),
      m_odbcVersion(ReadOdbcVersion(in_connection))
{
}

ImplParamDescriptorRecord::ImplParamDescriptorRecord(const ImplParamDescriptorRecord& in_other)
    : DescriptorRecord(in_other),
      m_metadata(in_other.m_metadata->Clone()),
      m_parameterType(in_other.m_parameterType),
      m_nullable(in_other.m_nullable),
      m_caseSensitive(in_other.m_caseSensitive),
      m_name(in_other.m_name),
      m_unnamed(in_other.m_unnamed),
      m_recordNumber(in_other.m_recordNumber),
      m_bindingChanged(in_other.m_bindingChanged),
      m_odbcVersion(in_other.m_odbcVersion)
{
}

ImplParamDescriptorRecord::~ImplParamDescriptorRecord() = default;

bool ImplParamDescriptorRecord::IsSupportedField(int16_t in_field)
{
    switch (in_field)
    {
    case SQL_DESC_CONCISE_TYPE:
    case SQL_DESC_UNSIGNED:
    case SQL_DESC_FIXED_PREC_SCALE:
    case SQL_DESC_CASE_SENSITIVE:
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    case SQL_DESC_LOCAL_TYPE_NAME:
    case SQL_DESC_NUM_PREC_RADIX:
    case SQL_DESC_PARAMETER_TYPE:
    case SQL_DESC_TYPE:
    case SQL_DESC_LENGTH:
    case SQL_DESC_PRECISION:
    case SQL_DESC_SCALE:
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    case SQL_DESC_NULLABLE:
    case SQL_DESC_NAME:
    case SQL_DESC_UNNAMED:
    case SQL_DESC_OCTET_LENGTH:
        return true;
    default:
        return false;
    }
}

bool ImplParamDescriptorRecord::IsSupportedSDKField(int16_t in_field)
{
    return (DESC_FIELD_VALUE_ENCODING == in_field) || (DESC_FIELD_DATA_TYPE_VERSION == in_field);
}

bool ImplParamDescriptorRecord::IsLegalGeneralType(int16_t in_type) const
{
    return GetDSIConnection()->GetTypeConversionInfo()->IsSupportedSQLType(in_type);
}

bool ImplParamDescriptorRecord::SetConciseType(int16_t in_type)
{
    if (!IsLegalConciseType(in_type))
    {
        TAVROTHROW(InvalidSQLTypeException(tavro_wstring(L"IllegalDescConciseType")));
    }
    const int16_t old = m_metadata->GetSqlType();
    GetDSIConnection()->GetSqlTypeMetadataFactory()->SetTypeDefaults(in_type, *m_metadata);
    SetTypeAndIntervalCode(in_type);
    return old != in_type;
}

int16_t ImplParamDescriptorRecord::GetParameterType() const
{
    if ((SQL_PARAM_INPUT != m_parameterType) && (SQL_PARAM_INPUT_OUTPUT != m_parameterType) &&
        (SQL_PARAM_OUTPUT != m_parameterType))
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Invalid parameter type %d",
                             static_cast<int>(m_parameterType));
    }
    return m_parameterType;
}

void ImplParamDescriptorRecord::SetParameterType(int16_t in_type)
{
    if ((SQL_PARAM_INPUT == in_type) || (SQL_PARAM_INPUT_OUTPUT == in_type) || (SQL_PARAM_OUTPUT == in_type))
    {
        m_parameterType = in_type;
        return;
    }
    if (((PARAM_OUTPUT_STREAM == in_type) || (PARAM_INPUT_STREAM == in_type)) && (m_odbcVersion >= ODBC_VERSION_380))
    {
        TAVRO_TRACE(1, "Stream parameters not supported YET");
    }
    TAVRO_TRACE(1, "InvalidParameterType: %d", static_cast<int>(in_type));
    TAVROTHROW(
        ErrorException(Support::DIAG_INVALID_PARAM_TYPE, Support::ODBC_ERROR, tavro_wstring(L"InvalidParameterType")));
}

bool ImplParamDescriptorRecord::IsLengthKnown() const
{
    DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
    TAVRO_ASSERT(semantics);
    return semantics->IsLengthKnown(*m_metadata);
}

void ImplParamDescriptorRecord::SetField(int16_t in_field, void* in_value, int32_t in_length)
{
    m_bindingChanged = true;
    SqlTypeMetadata& metadata = *m_metadata;
    const int16_t verboseType = GetVerboseType();
    const bool isDatetimeOrInterval = (SQL_DATETIME == verboseType) || (SQL_INTERVAL == verboseType);
    switch (in_field)
    {
    case SQL_DESC_CONCISE_TYPE:
        SetConciseType(Read<int16_t>(in_value));
        return;
    case SQL_DESC_UNSIGNED:
        metadata.SetIsUnsigned(1 == Read<int16_t>(in_value));
        return;
    case SQL_DESC_CASE_SENSITIVE:
        m_caseSensitive = Read<int32_t>(in_value);
        return;
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    {
        const int32_t value = Read<int32_t>(in_value);
        metadata.SetLengthOrIntervalPrecision(static_cast<uint64_t>(static_cast<int64_t>(value)));
        if (!isDatetimeOrInterval && !metadata.IsApproximateNumericType())
        {
            metadata.SetPrecision(static_cast<int16_t>(value));
        }
        return;
    }
    case SQL_DESC_PARAMETER_TYPE:
        SetParameterType(Read<int16_t>(in_value));
        return;
    case SQL_DESC_TYPE:
    {
        const int16_t type = Read<int16_t>(in_value);
        if (IsLegalConciseType(type))
        {
            SetConciseType(type);
        }
        else
        {
            SetType(type);
        }
        return;
    }
    case SQL_DESC_LENGTH:
    {
        const uint64_t length = Read<uint64_t>(in_value);
        if (SQL_INTERVAL == verboseType)
        {
            metadata.SetColumnSize(static_cast<uint32_t>(length));
        }
        else
        {
            metadata.SetLengthOrIntervalPrecision(length);
        }
        if (!isDatetimeOrInterval && !metadata.IsApproximateNumericType())
        {
            metadata.SetPrecision(static_cast<int16_t>(length));
        }
        return;
    }
    case SQL_DESC_PRECISION:
    {
        if (metadata.IsApproximateNumericType())
        {
            return;
        }
        const int16_t precision = Read<int16_t>(in_value);
        metadata.SetPrecision(precision);
        if (isDatetimeOrInterval)
        {
            metadata.SetScale(precision);
        }
        else
        {
            metadata.SetLengthOrIntervalPrecision(static_cast<uint64_t>(static_cast<int64_t>(precision)));
        }
        return;
    }
    case SQL_DESC_SCALE:
    {
        const int16_t scale = Read<int16_t>(in_value);
        metadata.SetScale(scale);
        if (isDatetimeOrInterval)
        {
            metadata.SetPrecision(scale);
        }
        return;
    }
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        SetIntervalCode(Read<int16_t>(in_value));
        return;
    case SQL_DESC_NULLABLE:
        m_nullable = Read<int16_t>(in_value);
        return;
    case SQL_DESC_DATA_PTR:
        // An implementation descriptor stores no buffer: the write only checks
        // the record.
        CheckConsistency(metadata.GetSqlType(), metadata);
        return;
    case SQL_DESC_NAME:
    {
        tavro_wstring name;
        if (nullptr != in_value)
        {
            Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
                static_cast<const uint8_t*>(in_value), in_length, SQL_NTS != in_length, name);
        }
        m_name = name;
        m_unnamed = SQL_NAMED;
        return;
    }
    case SQL_DESC_UNNAMED:
        m_unnamed = Read<int16_t>(in_value);
        return;
    case SQL_DESC_OCTET_LENGTH:
        metadata.SetOctetLength(static_cast<uint64_t>(Read<int64_t>(in_value)));
        return;
    default:
        RaiseNotAField();
    }
}

void ImplParamDescriptorRecord::GetField(Support::IWarningListener* in_listener, int16_t in_field, void* out_value,
                                         int32_t in_bufferLength, int32_t* out_length, bool in_lengthsInChars) const
{
    const SqlTypeMetadata& metadata = *m_metadata;
    const int16_t verboseType = GetVerboseType();
    switch (in_field)
    {
    case SQL_DESC_CONCISE_TYPE:
        Write(metadata.GetSqlType(), out_value, out_length);
        return;
    case SQL_DESC_UNSIGNED:
        Write(AsFlag(metadata.IsUnsigned()), out_value, out_length);
        return;
    case SQL_DESC_FIXED_PREC_SCALE:
        Write(AsFlag(metadata.IsFixedPrecScale()), out_value, out_length);
        return;
    case SQL_DESC_CASE_SENSITIVE:
        Write(m_caseSensitive, out_value, out_length);
        return;
    case SQL_DESC_TYPE_NAME:
        DescriptorHelper::ExtractStringData(in_listener, metadata.GetTypeName(), in_bufferLength, out_value, out_length,
                                            in_lengthsInChars);
        return;
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    {
        const int32_t value = metadata.IsExactNumericType()
                                  ? static_cast<int32_t>(metadata.GetPrecision())
                                  : static_cast<int32_t>(metadata.GetLengthOrIntervalPrecision());
        Write(value, out_value, out_length);
        return;
    }
    case SQL_DESC_LOCAL_TYPE_NAME:
        DescriptorHelper::ExtractStringData(in_listener, metadata.GetLocalTypeName(), in_bufferLength, out_value,
                                            out_length, in_lengthsInChars);
        return;
    case SQL_DESC_NUM_PREC_RADIX:
        Write(metadata.GetNumPrecRadix(), out_value, out_length);
        return;
    case SQL_DESC_PARAMETER_TYPE:
        Write(m_parameterType, out_value, out_length);
        return;
    case SQL_DESC_TYPE:
        Write(verboseType, out_value, out_length);
        return;
    case SQL_DESC_LENGTH:
    {
        const uint64_t value = IsLengthKnown() ? metadata.GetColumnSize(metadata.GetLengthOrIntervalPrecision()) : 0;
        Write(value, out_value, out_length);
        return;
    }
    case SQL_DESC_PRECISION:
    {
        int16_t value = 0;
        if (metadata.IsApproximateNumericType() || metadata.IsExactNumericType() || metadata.IsDatetimeType() ||
            metadata.IsIntervalType())
        {
            value = metadata.GetPrecision();
        }
        else if (IsLengthKnown() && (metadata.GetLengthOrIntervalPrecision() <= MAX_SMALLINT))
        {
            value = static_cast<int16_t>(metadata.GetLengthOrIntervalPrecision());
        }
        Write(value, out_value, out_length);
        return;
    }
    case SQL_DESC_SCALE:
    {
        const bool isDatetimeOrInterval = (SQL_DATETIME == verboseType) || (SQL_INTERVAL == verboseType);
        Write(isDatetimeOrInterval ? metadata.GetPrecision() : metadata.GetScale(), out_value, out_length);
        return;
    }
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        Write(GetIntervalCode(), out_value, out_length);
        return;
    case SQL_DESC_NULLABLE:
        Write(m_nullable, out_value, out_length);
        return;
    case SQL_DESC_NAME:
        DescriptorHelper::ExtractStringData(in_listener, m_name, in_bufferLength, out_value, out_length,
                                            in_lengthsInChars);
        return;
    case SQL_DESC_UNNAMED:
        Write(m_unnamed, out_value, out_length);
        return;
    case SQL_DESC_OCTET_LENGTH:
    {
        const int64_t value = IsLengthKnown() ? static_cast<int64_t>(metadata.GetOctetLength()) : SQL_NO_TOTAL;
        Write(value, out_value, out_length);
        return;
    }
    case DESC_FIELD_VALUE_ENCODING:
        Write(static_cast<int32_t>(metadata.GetEncoding()), out_value, out_length);
        return;
    case DESC_FIELD_DATA_TYPE_VERSION:
        Write(metadata.GetDataTypeVersion(), out_value, out_length);
        return;
    default:
        RaiseNotAField();
    }
}

void ImplParamDescriptorRecord::SetCustomField(int16_t in_field, void* in_value, int32_t in_length) const
{
    const Support::AttributeType type = GetSqlUtilities().GetCustomMetadataFieldType(in_field);
    SetCustomField(in_field, Attributes::MakeNewAttrData(in_value, type, in_length));
}

void ImplParamDescriptorRecord::SetCustomField(int16_t in_field,
                                               Support::AutoPtr<Support::AttributeData> in_value) const
{
    m_metadata->SetField(in_field, std::move(in_value));
}

Support::AttributeData* ImplParamDescriptorRecord::GetCustomField(int16_t in_field) const
{
    return m_metadata->GetField(in_field);
}

void ImplParamDescriptorRecord::GetCustomField(Support::IWarningListener* in_listener, int16_t in_field,
                                               void* out_value, int32_t in_bufferLength, int32_t* out_length,
                                               bool in_lengthsInChars) const
{
    TAVRO_ASSERT(!in_lengthsInChars);
    const Support::AttributeData* value = GetCustomField(in_field);
    if (nullptr == value)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidDescFieldIdent")));
    }
    Attributes::ExtractAttrData(in_listener, *value, in_bufferLength, out_value, out_length);
}

} // namespace ODBC
} // namespace Tavro
