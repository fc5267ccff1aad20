#include "PushedDataQueryExecutor.h"

#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSource.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"

namespace FerrowTest {

std::string PushedDataQueryExecutor::Describe(Tavro::DSI::IParameterSource& in_source, bool in_isPushed)
{
    if (in_isPushed)
    {
        return "PUSHED";
    }
    if (in_source.IsInputDefaultValue())
    {
        return "DEFAULT";
    }
    if (in_source.IsNull())
    {
        return "NULL";
    }
    uint32_t length = 0;
    const void* data = in_source.GetInputData(length);
    return std::string(static_cast<const char*>(data), length);
}

void PushedDataQueryExecutor::PushParamData(uint64_t in_parameterSet, Tavro::DSI::IParameterSource* in_source)
{
    m_events.push_back("Push");
    m_pushes.push_back(Received{in_parameterSet, in_source->GetParameterNumber(), Describe(*in_source, false)});
}

void PushedDataQueryExecutor::FinalizePushedParamData()
{
    m_events.push_back("Finalize");
}

void PushedDataQueryExecutor::Execute(Tavro::Support::IWarningListener* in_listener,
                                      Tavro::DSI::IParameterSetIter* in_inputs,
                                      Tavro::DSI::IParameterSetIter* in_outputs,
                                      Tavro::DSI::IParameterSetStatusSet* in_statuses)
{
    m_events.push_back("Execute");
    std::vector<Tavro::DSI::IParameterSource*> sources;
    for (;;)
    {
        bool moved = false;
        Tavro::DSI::DSIParamSetStatus status = Tavro::DSI::DSI_PARAMSET_SUCCESS;
        try
        {
            moved = in_inputs->Next();
        }
        catch (Tavro::Support::ErrorException& e)
        {
            // A set whose input fails is reported and the rest go on.
            in_listener->PostError(e);
            moved = true;
            status = Tavro::DSI::DSI_PARAMSET_ERROR;
        }
        if (!moved)
        {
            break;
        }
        const uint64_t set = in_inputs->GetParameterSetIndex();
        if (Tavro::DSI::DSI_PARAMSET_ERROR != status)
        {
            in_inputs->GetParameterSet()->GetParamSources(sources);
            for (Tavro::DSI::IParameterSource* source : sources)
            {
                m_inputs.push_back(Received{set, source->GetParameterNumber(), Describe(*source, source->IsPushedValue())});
            }
            if (set <= m_statuses.size())
            {
                status = m_statuses[set - 1];
            }
        }
        in_statuses->SetStatus(set, status);
        if (in_outputs->Next() && m_writeOutputs)
        {
            m_writeOutputs(set, *in_outputs->GetParameterSet());
        }
    }
    // Once more after the last set, which writes its outputs.
    in_outputs->Next();
}

bool PushedDataQueryExecutor::GetNextPushedParamRequested(uint64_t& out_parameterSet, uint16_t& out_parameter)
{
    if (m_requests.empty())
    {
        return false;
    }
    out_parameterSet = m_requests.front().first;
    out_parameter = m_requests.front().second;
    m_requests.pop_front();
    return true;
}

} // namespace FerrowTest
