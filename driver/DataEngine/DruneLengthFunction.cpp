#include "driver/DataEngine/DruneLengthFunction.h"

#include "Support/NarrowStringUtilities.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Tavro {
namespace Drune {

namespace {

struct LengthFunctionForm
{
    const char* m_name;
    const char* m_form;
};

const LengthFunctionForm LENGTH_FORMS[] = {
    {"CHAR_LENGTH", "length($1)"},
    {"CHARACTER_LENGTH", "length($1)"},
    {"OCTET_LENGTH", "octet_length($1)"},
    {"BIT_LENGTH", "bit_length($1)"},
};

// The longest text an argument is typed for: the function takes any.
const uint64_t ARGUMENT_LENGTH = 2147483647;

Support::SqlTypeMetadataFactory& TypeFactory()
{
    return *Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
}

} // namespace

const char* DruneLengthFunctionForm(const Support::tavro_wstring& in_name)
{
    const std::string name = in_name.GetAsUTF8();
    for (const LengthFunctionForm& entry : LENGTH_FORMS)
    {
        if (Support::IsEqualCI(name, entry.m_name))
        {
            return entry.m_form;
        }
    }
    return nullptr;
}

DruneLengthFunction* DruneLengthFunction::Open(const Support::tavro_wstring& in_name, uint32_t in_argumentCount)
{
    if ((1 != in_argumentCount) || (nullptr == DruneLengthFunctionForm(in_name)))
    {
        return nullptr;
    }
    return new DruneLengthFunction(in_name);
}

DruneLengthFunction::DruneLengthFunction(const Support::tavro_wstring& in_name)
    : m_name(in_name),
      m_argument(TypeFactory().CreateNewSqlTypeMetadata(SQL_WLONGVARCHAR)),
      m_result(TypeFactory().CreateNewSqlTypeMetadata(SQL_INTEGER))
{
    m_argument->SetLengthOrIntervalPrecision(ARGUMENT_LENGTH);
    m_inputs.push_back(m_argument.Get());
}

void DruneLengthFunction::GetName(Support::tavro_wstring& out_name)
{
    out_name = m_name;
}

std::vector<Support::SqlTypeMetadata*>& DruneLengthFunction::GetInputMetadata()
{
    return m_inputs;
}

Support::SqlTypeMetadata* DruneLengthFunction::GetMetadata()
{
    return m_result.Get();
}

bool DruneLengthFunction::NotifyArgumentMetadata(const std::vector<Support::SqlTypeMetadata*>&, bool)
{
    return false;
}

} // namespace Drune
} // namespace Tavro
