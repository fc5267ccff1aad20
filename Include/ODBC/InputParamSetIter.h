// The data store's walk over the input values of one execution: each move
// goes to the next parameter set that is not ignored and converts that
// row's bound input values into the input set's sources. Values the
// application sent at execution and the ODBC layer converted ahead are read
// from the pre-converted store; other values sent at execution stay marked
// as pushed, for the data store to receive through PushParamData.
#pragma once

#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "ODBC/ParamValueConverter.h"
#include "ODBC/ParameterSet.h"
#include "ODBC/ParameterSets.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class IWarningListener;
} // namespace Support

namespace ODBC {

class AppDescriptor;
class AppDescriptorRecord;
class PreConvertedPushedParameterData;
class Statement;

class InputParamSetIter : public DSI::IParameterSetIter
{
public:
    /// Takes the converter's cache over (the given one keeps none). A set
    /// whose conversion posted a warning is marked success with information
    /// in the statuses.
    InputParamSetIter(Statement& in_statement, uint16_t in_numParams, const ParameterSets& in_sets,
                      ParamValueConverter& io_converter, PreConvertedPushedParameterData& in_preConverted,
                      DSI::IParameterSetStatusSet& io_statuses);
    ~InputParamSetIter() override;

    bool Next() override;
    DSI::IParameterSet* GetParameterSet() override;
    uint64_t GetParameterSetIndex() override;
    uint64_t GetParameterSetCount() override;
    bool IsEmpty() override;

private:
    void PullInput(uint64_t in_row);
    bool ConvertOne(ExecuteParamSource& io_source, AppDescriptorRecord& io_record, uint16_t in_parameter);
    /// After a failed conversion: steps past this row's pre-converted
    /// entries of the failed and later parameters, so the next row reads its own.
    void SkipRestOfRow(size_t in_firstSource, uint64_t in_row);
    AppDescriptorRecord& PositionRecord(uint16_t in_parameter, uint64_t in_row);

    AppDescriptor* m_apd;
    InputParameterSet m_inputSet;
    Support::IWarningListener* m_listener;
    ParameterSets::Iterator m_rows;
    PreConvertedPushedParameterData* m_preConverted;
    ParamValueConverter m_converter;
    DSI::IParameterSetStatusSet& m_statuses;
    uint16_t m_numParams;
};

} // namespace ODBC
} // namespace Tavro
