#pragma once

#include "DSI/DSIParameterType.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace SQLEngine {

// A dynamic parameter (a "?" of the text). The tree builder makes one per
// marker, in order of appearance, and registers it with the data-engine
// context.
class AEParameter : public AETerminalExprT<AEValueExpr>
{
public:
    // The 1-based position of the marker; whether the application bound it to
    // use the procedure's default.
    AEParameter(uint16_t in_index, bool in_useDefaultValue,
                DSI::DSIParameterType in_parameterType = DSI::DSI_PARAM_INPUT);
    AEParameter(const AEParameter&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    AE_VALUE_DOWNCAST_TO_SELF(AEParameter, GetAsParameter)

    uint16_t GetIndex() const { return m_index; }
    DSI::DSIParameterType GetParameterType() const { return m_parameterType; }
    // While the value varies during execution (an execution tree is being
    // built for reuse across parameter sets), the value and the default flag
    // cannot be read: SE_ERR_CANNOT_QUERY_PARAMETER_VALUE_DURING_PASSDOWN.
    bool UseDefaultValue() const;
    void SetUseDefaultValue(bool in_useDefaultValue) { m_useDefaultValue = in_useDefaultValue; }
    // The application's bytes for the current execution, borrowed (null for
    // the SQL NULL), and their length.
    const void* GetInputData(uint32_t& out_length) const;
    void SetInputData(const void* in_data, uint32_t in_length);
    // Where an output value is written; borrowed.
    Support::SqlData* GetOutputData() const { return m_outputData; }
    void SetOutputData(Support::SqlData* in_outputData) { m_outputData = in_outputData; }
    void SetValueVariesDuringExecution(bool in_varies) { m_valueVariesDuringExecution = in_varies; }
    // Same position.
    bool IsEqual(const AENode* in_another) const override;

    // The parameter's type, kept once known. Inferring it from the parameter's
    // place in the tree belongs to the tree builder; a parameter whose type
    // nobody set yet raises SE_ERR_OPT_FEAT_NOT_IMPL.
    Support::SqlTypeMetadata* GetMetadata() override;

private:
    uint16_t m_index;
    bool m_useDefaultValue;
    DSI::DSIParameterType m_parameterType;
    const void* m_inputData;
    uint32_t m_inputDataLength;
    Support::SqlData* m_outputData;
    bool m_valueVariesDuringExecution;
};

} // namespace SQLEngine
} // namespace Tavro
