// The parameters of one direction as the data store reads (input) or writes
// (output) them for the current parameter set: one execution source per
// parameter of that direction, in ascending parameter number. An
// input-output parameter has a source in each.
#pragma once

#include "DSI/IParameterSet.h"
#include "ODBC/ExecuteParamSource.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace ODBC {

class ImplParamDescriptor;

class ParameterSet : public DSI::IParameterSet
{
public:
    ~ParameterSet() override;

    void GetParamSources(std::vector<DSI::IParameterSource*>& out_sources) override;
    uint16_t GetTotalNumParams() override;

    /// 0 before the first move; then the data-store number of the set.
    uint64_t GetParameterSetIndex() const { return m_parameterSetIndex; }
    void Next() { ++m_parameterSetIndex; }
    bool IsEmpty() const { return m_sources.empty(); }

    const std::vector<ExecuteParamSource*>& GetSources() const { return m_sources.GetVector(); }

protected:
    ParameterSet(ImplParamDescriptor* in_ipd, uint16_t in_numParams);

    /// The IPD's record of each parameter; "DescRecNotFound" for a missing one.
    ImplParamDescriptorRecord& GetRecord(uint16_t in_parameter) const;
    void Append(Support::AutoPtr<ExecuteParamSource> in_source);

    ImplParamDescriptor* m_ipd;

private:
    Support::AutoVector<ExecuteParamSource> m_sources;
    uint16_t m_totalNumParams;
    uint64_t m_parameterSetIndex;
};

/// Input and input-output parameters, read live from the IPD's records.
class InputParameterSet : public ParameterSet
{
public:
    InputParameterSet(ImplParamDescriptor* in_ipd, uint16_t in_numParams);
};

/// Output and input-output parameters, each over its own copy of the record.
class OutputParameterSet : public ParameterSet
{
public:
    OutputParameterSet(ImplParamDescriptor* in_ipd, uint16_t in_numParams);
};

} // namespace ODBC
} // namespace Tavro
