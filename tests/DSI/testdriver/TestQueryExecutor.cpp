#include "TestQueryExecutor.h"

#include "DSI/DSIExceptionUtilities.h"
#include "DSI/IParameterManager.h"
#include "DSI/IParameterModifier.h"
#include "DSI/IParameterSource.h"

namespace FerrowTest {

void TestQueryExecutor::PopulateParameters(Tavro::DSI::IParameterManager* in_manager)
{
    for (const TestParameterSpec& spec : m_parameters)
    {
        Tavro::DSI::IParameterSource* source = in_manager->RegisterParameter(spec.m_number);
        source->SetSQLType(spec.m_sqlType);
        if (0 != spec.m_length)
        {
            source->SetLength(spec.m_length);
        }
        source->SetParameterType(spec.m_direction);
        source->SetNullable(spec.m_nullable);
        if (!spec.m_name.empty())
        {
            source->SetName(Tavro::Support::tavro_wstring(spec.m_name));
            source->SetUnnamed(false);
        }
    }
    if (m_populateHook)
    {
        m_populateHook(*in_manager);
    }
}

void TestQueryExecutor::UpdateParameters(Tavro::DSI::IParameterModifier& in_modifier)
{
    for (const TestParameterSpec& spec : m_parameters)
    {
        m_lookups.emplace_back(spec.m_number, nullptr != in_modifier.GetParameter(spec.m_number));
    }
    if (m_updateHook)
    {
        m_updateHook(in_modifier);
    }
}

void TestQueryExecutor::PushParamData(uint64_t, Tavro::DSI::IParameterSource*)
{
    Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
}

void TestQueryExecutor::FinalizePushedParamData()
{
    Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
}

void TestQueryExecutor::Execute(Tavro::Support::IWarningListener*, Tavro::DSI::IParameterSetIter*,
                                Tavro::DSI::IParameterSetIter*, Tavro::DSI::IParameterSetStatusSet*)
{
    Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
}

} // namespace FerrowTest
