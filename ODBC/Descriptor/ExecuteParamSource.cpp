/*
 * Serves as one parameter's value during execution, in either an input form or an output form
 * fixed at construction. The two forms guard each other: the input form refuses to be written, and
 * the output form refuses to be read.
 */
#include "ODBC/ExecuteParamSource.h"

#include "ODBC/ImplParamDescriptorRecord.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::tavro_wstring;

ExecuteParamSource::ExecuteParamSource(ImplParamDescriptorRecord* in_record, bool in_isInput, bool in_copy)
    : DataParamSource(in_record, in_copy), m_isInput(in_isInput), m_isPushed(false), m_outputRequested(false)
{
    // The value starts as null until something is stored in it.
    GetSqlData()->SetNull(true);
    // The output form of an input-output parameter is made after its input
    // form and clears the mark for both.
    if (!(in_isInput && (SQL_PARAM_INPUT_OUTPUT == in_record->GetParameterType())))
    {
        in_record->SetBindingChanged(false);
    }
}

Support::SqlData* ExecuteParamSource::GetSqlDataForOutput()
{
    // An input source always throws here; a parameter left to its default value just gets a
    // different exception.
    if (m_isInput)
    {
        if (IsInputDefaultValue())
        {
            TAVROTHROW(
                DSI::WriteToDefaultParamException(Support::ODBC_ERROR, tavro_wstring(L"WriteToDefaultParam"), -1, -1));
        }
        TAVROTHROW(DSI::WriteToInputParamException(Support::ODBC_ERROR, tavro_wstring(L"WriteToInputParam"), -1, -1));
    }
    // Records that the output value was asked for, before the caller has written anything to it.
    m_outputRequested = true;
    return GetSqlData();
}

bool ExecuteParamSource::IsPushedValue()
{
    return m_isPushed;
}

// Shared guard of both read methods, so they refuse alike. A pushed input value is refused too,
// with its own exception.
void ExecuteParamSource::RefuseReadOfOutput() const
{
    if (!m_isInput)
    {
        TAVROTHROW(DSI::ReadFromOutputParamException(Support::ODBC_ERROR, tavro_wstring(L"CannotReadFromOutputParam"),
                                                     -1, -1));
    }
    if (m_isPushed)
    {
        TAVROTHROW(DSI::NoDataInputParamException(Support::ODBC_ERROR, tavro_wstring(L"CannotReadFromPushedParam")));
    }
}

// Returns the value's bytes and sets out_length; GetInputSqlData hands out the typed wrapper
// instead.
const void* ExecuteParamSource::GetInputData(uint32_t& out_length)
{
    RefuseReadOfOutput();
    return ReadValue(out_length);
}

Support::SqlData* ExecuteParamSource::GetInputSqlData()
{
    RefuseReadOfOutput();
    return GetSqlData();
}

} // namespace ODBC
} // namespace Tavro
