// The data store's walk over the output values of one execution: each move
// first writes the output values of the set it leaves into the
// application's buffers (through the output data converters, one per
// parameter kept from set to set), then goes on to the next set. A set whose
// output fails is marked SQL_PARAM_ERROR and the walk still moves on.
#pragma once

#include "DSI/IParameterSetIter.h"
#include "ODBC/OutputDataConverter.h"
#include "ODBC/ParameterSet.h"
#include "ODBC/ParameterSets.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Tavro {
namespace ODBC {

class AppDescriptor;
class AppDescriptorRecord;
class DiagManager;
class ParameterSetStatusSet;
class Statement;

class OutputParamSetIter : public DSI::IParameterSetIter
{
public:
    /// Attached to the statement's APD.
    OutputParamSetIter(Statement& in_statement, ParameterSetStatusSet& in_statusSet, uint16_t in_numParams);
    ~OutputParamSetIter() override;

    /// Attaches to another APD (null detaches): converters are dropped and
    /// each output source is paired with the APD's record of its number.
    void UpdateAPD(AppDescriptor* in_apd);

    bool Next() override;
    DSI::IParameterSet* GetParameterSet() override;
    uint64_t GetParameterSetIndex() override;
    uint64_t GetParameterSetCount() override;
    bool IsEmpty() override;

private:
    void PushOutput();
    void PushOne(ExecuteParamSource& in_source, AppDescriptorRecord& in_record);
    void ConvertMultipart(uint16_t in_parameter, Support::SqlCData& io_target, Support::SqlData& in_value,
                          int64_t* out_length, int64_t* out_indicator);

    Statement& m_statement;
    AppDescriptor* m_apd;
    OutputParameterSet m_outputSet;
    DiagManager& m_diagMgr;
    ParameterSetStatusSet& m_statusSet;
    ParameterSets::Iterator m_rows;
    // One slot per parameter number; the flag tells which of the two holds
    // the parameter's converter. Kept by kind: the converters are deleted as
    // what they are, their base having no virtual destructor.
    Support::AutoVector<OutputDataFixedWidthConverter> m_fixedWidthConverters;
    Support::AutoVector<OutputDataMultipartConverter> m_multipartConverters;
    std::vector<uint8_t> m_isMultipart;
    bool m_hasCurrent;
    std::vector<std::pair<ExecuteParamSource*, AppDescriptorRecord*>> m_pairs;
};

} // namespace ODBC
} // namespace Tavro
