#include "ODBC/AutoPopulateParamSource.h"

#include "ODBC/ImplParamDescriptorRecord.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::tavro_wstring;

namespace {

[[noreturn]] void RefuseDuringPopulate()
{
    TAVROTHROW(DSI::BadStateException(Support::ODBC_ERROR, tavro_wstring(L"CannotQueryParmSrcDuringPopulate")));
}

} // namespace

AutoPopulateParamSource::AutoPopulateParamSource(ImplParamDescriptorRecord* in_record)
    : ImplParamSource(in_record, false)
{
    in_record->SetBindingChanged(false);
}

void AutoPopulateParamSource::SetInt16Field(int16_t in_field, int16_t in_value)
{
    AsCallback([&]() {
        int16_t value = in_value;
        GetIpdRecord()->SetField(in_field, &value, SQL_IS_SMALLINT);
    });
}

void AutoPopulateParamSource::SetCaseSensitive(bool in_isCaseSensitive)
{
    AsCallback([&]() {
        int32_t value = in_isCaseSensitive ? 1 : 0;
        GetIpdRecord()->SetField(SQL_DESC_CASE_SENSITIVE, &value, SQL_IS_INTEGER);
    });
}

void AutoPopulateParamSource::SetIntervalPrecision(int32_t in_precision)
{
    GetMetadata()->SetLengthOrIntervalPrecision(static_cast<uint64_t>(static_cast<int64_t>(in_precision)));
}

void AutoPopulateParamSource::SetLength(uint32_t in_length)
{
    Support::SqlTypeMetadata& metadata = *GetMetadata();
    metadata.SetLengthOrIntervalPrecision(in_length);
    if (metadata.IsBinaryType())
    {
        metadata.SetOctetLength(in_length);
    }
    else if (metadata.IsAnyCharacterType())
    {
        metadata.SetOctetLength(static_cast<uint64_t>(in_length) *
                                Support::EncodingInfo::GetNumBytesInCodeUnit(metadata.GetEncoding()));
    }
}

void AutoPopulateParamSource::SetName(const tavro_wstring& in_name)
{
    GetIpdRecord()->SetName(in_name);
}

void AutoPopulateParamSource::SetParameterType(DSI::DSIParameterType in_type)
{
    AsCallback([&]() {
        int16_t type = 0;
        switch (in_type)
        {
        case DSI::DSI_PARAM_INPUT:
            type = SQL_PARAM_INPUT;
            break;
        case DSI::DSI_PARAM_INPUT_OUTPUT:
            type = SQL_PARAM_INPUT_OUTPUT;
            break;
        case DSI::DSI_PARAM_OUTPUT:
        case DSI::DSI_PARAM_RETURN_VALUE:
            type = SQL_PARAM_OUTPUT;
            break;
        default:
            TAVROTHROW(DSI::CallbackException(Support::ODBC_ERROR, tavro_wstring(L"InvalidParameterType")));
        }
        GetIpdRecord()->SetField(SQL_DESC_PARAMETER_TYPE, &type, SQL_IS_SMALLINT);
    });
}

void AutoPopulateParamSource::SetPrecision(int16_t in_precision)
{
    GetMetadata()->SetPrecision(in_precision);
}

void AutoPopulateParamSource::SetScale(int16_t in_scale)
{
    GetMetadata()->SetScale(in_scale);
}

void AutoPopulateParamSource::SetEncoding(Support::EncodingType in_encoding)
{
    GetMetadata()->SetEncoding(in_encoding);
}

void AutoPopulateParamSource::SetNullable(DSI::DSINullable in_nullable)
{
    int16_t nullable = SQL_NULLABLE_UNKNOWN;
    if (DSI::DSI_NO_NULLS == in_nullable)
    {
        nullable = SQL_NO_NULLS;
    }
    else if (DSI::DSI_NULLABLE == in_nullable)
    {
        nullable = SQL_NULLABLE;
    }
    SetInt16Field(SQL_DESC_NULLABLE, nullable);
}

void AutoPopulateParamSource::SetSQLType(int16_t in_sqlType)
{
    SetInt16Field(SQL_DESC_CONCISE_TYPE, in_sqlType);
}

void AutoPopulateParamSource::SetUnnamed(bool in_isUnnamed)
{
    SetInt16Field(SQL_DESC_UNNAMED, in_isUnnamed ? SQL_UNNAMED : SQL_NAMED);
}

void AutoPopulateParamSource::SetUnsigned(bool in_isUnsigned)
{
    SetInt16Field(SQL_DESC_UNSIGNED, in_isUnsigned ? 1 : 0);
}

Support::SqlData* AutoPopulateParamSource::GetSqlDataForOutput()
{
    RefuseDuringPopulate();
}

bool AutoPopulateParamSource::IsPushedValue()
{
    TAVROTHROW(DSI::BadStateException(Support::ODBC_ERROR, tavro_wstring(L"PushValueStatusUnknown")));
}

bool AutoPopulateParamSource::IsNull()
{
    RefuseDuringPopulate();
}

bool AutoPopulateParamSource::IsInputDefaultValue()
{
    RefuseDuringPopulate();
}

const void* AutoPopulateParamSource::GetInputData(uint32_t& /* out_length */)
{
    RefuseDuringPopulate();
}

Support::SqlData* AutoPopulateParamSource::GetInputSqlData()
{
    RefuseDuringPopulate();
}

Support::AttributeData* AutoPopulateParamSource::GetCustomField(int16_t /* in_field */) const
{
    RefuseDuringPopulate();
}

void AutoPopulateParamSource::SetCustomField(int16_t in_field, Support::AutoPtr<Support::AttributeData> in_value) const
{
    AsCallback([&]() { GetIpdRecord()->SetCustomField(in_field, std::move(in_value)); });
}

} // namespace ODBC
} // namespace Tavro
