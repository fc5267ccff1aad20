#include "driver/DataEngine/DruneLengthFunction.h"

#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/ColumnCharacterLimit.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Tavro {
namespace Drune {

namespace {

enum class LengthUnit
{
    CHARACTER,
    OCTET,
    BIT
};

struct LengthFunctionForm
{
    const char* m_name;
    const char* m_form;
    LengthUnit m_unit;
};

const LengthFunctionForm LENGTH_FORMS[] = {
    {"CHAR_LENGTH", "length($1)", LengthUnit::CHARACTER},
    {"CHARACTER_LENGTH", "length($1)", LengthUnit::CHARACTER},
    {"OCTET_LENGTH", "octet_length($1)", LengthUnit::OCTET},
    {"BIT_LENGTH", "bit_length($1)", LengthUnit::BIT},
};

const LengthFunctionForm* FormNamed(const Support::tavro_wstring& in_name)
{
    const std::string name = in_name.GetAsUTF8();
    for (const LengthFunctionForm& entry : LENGTH_FORMS)
    {
        if (Support::IsEqualCI(name, entry.m_name))
        {
            return &entry;
        }
    }
    return nullptr;
}

// The length of UTF-8 text in the unit.
int64_t LengthIn(LengthUnit in_unit, const std::string& in_utf8)
{
    const int64_t bytes = static_cast<int64_t>(in_utf8.size());
    switch (in_unit)
    {
        case LengthUnit::CHARACTER:
        {
            Support::CharacterCounter counter(Support::ENC_UTF_8);
            counter.Add(in_utf8.data(), in_utf8.size());
            return static_cast<int64_t>(counter.GetCount());
        }
        case LengthUnit::OCTET:
            return bytes;
        case LengthUnit::BIT:
            return 8 * bytes;
    }
    return bytes;
}

// The longest text an argument is typed for: the function takes any.
const uint64_t ARGUMENT_LENGTH = 2147483647;

Support::SqlTypeMetadataFactory& TypeFactory()
{
    return *Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
}

} // namespace

const char* DruneLengthFunctionForm(const Support::tavro_wstring& in_name)
{
    const LengthFunctionForm* const form = FormNamed(in_name);
    return form ? form->m_form : nullptr;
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

void DruneLengthFunction::Execute(std::vector<SQLEngine::DSIExtInputParameterValue>& in_inputs)
{
    SQLEngine::ETDataRequest& request = in_inputs.at(0).GetDataRequest();
    Support::SqlData* const argument = request.GetSqlData();
    argument->SetNull(false);
    in_inputs[0].GetValueExpression()->RetrieveData(request);
    m_value.reset();
    if (!argument->IsNull())
    {
        const int64_t length = LengthIn(FormNamed(m_name)->m_unit, Support::tavro_wstring(*argument).GetAsUTF8());
        m_value = Support::tavro_number_cast_throw<int32_t>(length, __func__, __FILE__, __LINE__);
    }
}

bool DruneLengthFunction::RetrieveData(Support::SqlData* io_data, int64_t, int64_t)
{
    io_data->SetNull(!m_value.has_value());
    if (m_value)
    {
        *static_cast<int32_t*>(io_data->GetBuffer()) = *m_value;
    }
    return false;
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
