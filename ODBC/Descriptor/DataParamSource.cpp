#include "ODBC/DataParamSource.h"

#include "DSI/IConnection.h"
#include "ODBC/ImplParamDescriptorRecord.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace Tavro {
namespace ODBC {

using Support::tavro_wstring;

namespace {

[[noreturn]] void RefuseDescriptionChange()
{
    TAVROTHROW(DSI::BadStateException(Support::ODBC_ERROR, tavro_wstring(L"CannotSetParmSrcAttrDuringPushData")));
}

} // namespace

DataParamSource::DataParamSource(ImplParamDescriptorRecord* in_record, bool in_copy)
    : ImplParamSource(in_record, in_copy),
      m_value(in_record->GetDSIConnection()->GetSqlDataFactory()->CreateNewSqlData(GetIpdRecord()->GetMetadata())),
      m_isInputDefaultValue(false)
{
}

DataParamSource::~DataParamSource() = default;

void DataParamSource::SetCaseSensitive(bool)
{
    RefuseDescriptionChange();
}

void DataParamSource::SetIntervalPrecision(int32_t)
{
    RefuseDescriptionChange();
}

void DataParamSource::SetLength(uint32_t)
{
    RefuseDescriptionChange();
}

void DataParamSource::SetName(const tavro_wstring&)
{
    RefuseDescriptionChange();
}

void DataParamSource::SetParameterType(DSI::DSIParameterType)
{
    RefuseDescriptionChange();
}

void DataParamSource::SetPrecision(int16_t)
{
    RefuseDescriptionChange();
}

void DataParamSource::SetScale(int16_t)
{
    RefuseDescriptionChange();
}

void DataParamSource::SetEncoding(Support::EncodingType)
{
    RefuseDescriptionChange();
}

void DataParamSource::SetNullable(DSI::DSINullable)
{
    RefuseDescriptionChange();
}

void DataParamSource::SetSQLType(int16_t)
{
    RefuseDescriptionChange();
}

void DataParamSource::SetUnnamed(bool)
{
    RefuseDescriptionChange();
}

void DataParamSource::SetUnsigned(bool)
{
    RefuseDescriptionChange();
}

bool DataParamSource::IsNull()
{
    return m_value->IsNull();
}

bool DataParamSource::IsInputDefaultValue()
{
    return m_isInputDefaultValue;
}

Support::AttributeData* DataParamSource::GetCustomField(int16_t in_field) const
{
    return GetIpdRecord()->GetCustomField(in_field);
}

void DataParamSource::SetCustomField(int16_t, Support::AutoPtr<Support::AttributeData>) const
{
    TAVROTHROW(DSI::BadStateException(Support::ODBC_ERROR, tavro_wstring(L"CannotSetParmSrcAttrDuringExecution")));
}

const void* DataParamSource::ReadValue(uint32_t& out_length)
{
    if (m_value->IsNull())
    {
        return nullptr;
    }
    out_length = m_value->GetLength();
    return m_value->GetBuffer();
}

} // namespace ODBC
} // namespace Tavro
