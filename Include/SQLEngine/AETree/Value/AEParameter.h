#pragma once

#include "DSI/DSIParameterType.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include <cstdint>

namespace Tavro {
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
    bool UseDefaultValue() const { return m_useDefaultValue; }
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
};

} // namespace SQLEngine
} // namespace Tavro
