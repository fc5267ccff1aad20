/*
 * Gives access to a parameter's value while its data is being pushed. Input reads first refuse a
 * parameter marked as default, which has no value to read, while output data and the pushed status
 * raise a bad-state error.
 */
#include "ODBC/PushParamSource.h"

#include "ODBC/ImplParamDescriptorRecord.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace ODBC {

using Support::tavro_wstring;

PushParamSource::PushParamSource(ImplParamDescriptorRecord* in_record) : DataParamSource(in_record, false)
{
    // Runs after the base is built, so the base still saw the flag as the record held it.
    in_record->SetBindingChanged(false);
}

Support::SqlData* PushParamSource::GetSqlDataForOutput()
{
    TAVROTHROW(DSI::BadStateException(Support::ODBC_ERROR, tavro_wstring(L"CannotSetParmSrcAttrDuringPushData")));
}

bool PushParamSource::IsPushedValue()
{
    TAVROTHROW(DSI::BadStateException(Support::ODBC_ERROR, tavro_wstring(L"PushValueStatusUnknown")));
}

void PushParamSource::RefuseDefaultValue()
{
    if (IsInputDefaultValue())
    {
        TAVROTHROW(DSI::NoDataInputParamException(Support::ODBC_ERROR, tavro_wstring(L"CannotReadFromDefaultParam")));
    }
}

const void* PushParamSource::GetInputData(uint32_t& out_length)
{
    RefuseDefaultValue();
    return ReadValue(out_length);
}

Support::SqlData* PushParamSource::GetInputSqlData()
{
    RefuseDefaultValue();
    return GetSqlData();
}

} // namespace ODBC
} // namespace Tavro
