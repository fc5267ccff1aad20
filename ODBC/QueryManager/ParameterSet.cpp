/*
 * Collects the sources for an execution's parameters, each built from a record of the
 * implementation parameter descriptor. The input and output sets differ in which parameter types
 * their constructors keep, and an input/output parameter lands in both. The base class owns the
 * sources handed to Append and lends plain pointers through GetParamSources, so those pointers
 * must not outlive the set.
 */
#include "ODBC/ParameterSet.h"

#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplParamDescriptorRecord.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

ParameterSet::ParameterSet(ImplParamDescriptor* in_ipd, uint16_t in_numParams)
    : m_ipd(in_ipd), m_totalNumParams(in_numParams), m_parameterSetIndex(0)
{
    // An upper bound: parameters of the other direction add no source.
    m_sources.reserve(in_numParams);
}

ParameterSet::~ParameterSet() = default;

void ParameterSet::GetParamSources(std::vector<DSI::IParameterSource*>& out_sources)
{
    out_sources.clear();
    out_sources.insert(out_sources.end(), m_sources.begin(), m_sources.end());
}

uint16_t ParameterSet::GetTotalNumParams()
{
    return m_totalNumParams;
}

// Parameter numbers start at 1, and a missing record throws here, so the constructors need no test
// for null.
ImplParamDescriptorRecord& ParameterSet::GetRecord(uint16_t in_parameter) const
{
    ImplParamDescriptorRecord* record = m_ipd->GetExistingRecord(in_parameter);
    if (nullptr == record)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"DescRecNotFound")));
    }
    return *record;
}

void ParameterSet::Append(Support::AutoPtr<ExecuteParamSource> in_source)
{
    m_sources.TakeOwnership(in_source.Detach());
}

InputParameterSet::InputParameterSet(ImplParamDescriptor* in_ipd, uint16_t in_numParams)
    : ParameterSet(in_ipd, in_numParams)
{
    // The test against 0 ends the loop when 65535 parameters make the uint16_t counter wrap;
    // without it the loop would start over.
    for (uint16_t parameter = 1; (parameter <= in_numParams) && (0 != parameter); ++parameter)
    {
        const int16_t type = GetRecord(parameter).GetParameterType();
        if ((SQL_PARAM_INPUT == type) || (SQL_PARAM_INPUT_OUTPUT == type))
        {
            Append(m_ipd->MakeNewExecuteParamSource(parameter, true));
        }
    }
}

OutputParameterSet::OutputParameterSet(ImplParamDescriptor* in_ipd, uint16_t in_numParams)
    : ParameterSet(in_ipd, in_numParams)
{
    for (uint16_t parameter = 1; (parameter <= in_numParams) && (0 != parameter); ++parameter)
    {
        ImplParamDescriptorRecord& record = GetRecord(parameter);
        const int16_t type = record.GetParameterType();
        if ((SQL_PARAM_OUTPUT == type) || (SQL_PARAM_INPUT_OUTPUT == type))
        {
            // Over its own copy of the record: the data store writes the
            // value while the application may rebind.
            Append(Support::AutoPtr<ExecuteParamSource>(new ExecuteParamSource(&record, false, true)));
        }
    }
}

} // namespace ODBC
} // namespace Tavro
