#pragma once

#include "DSI/DSIParameterType.h"
#include "SQLEngine/AENode.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// A dynamic parameter (a "?" of the text) in the algebraic tree. The tree
// builder makes one per marker, in order of appearance, and registers it with
// the data-engine context.
class AEParameter : public AEValueExpr
{
public:
    // The 1-based position of the marker; whether the statement gives it the
    // parameter's default (a procedure argument written as DEFAULT).
    AEParameter(uint16_t in_index, bool in_useDefaultValue,
                DSI::DSIParameterType in_parameterType = DSI::DSI_PARAM_INPUT);

    uint16_t GetIndex() const { return m_index; }
    DSI::DSIParameterType GetParameterType() const { return m_parameterType; }
    bool UseDefaultValue() const { return m_useDefaultValue; }
    bool IsUnnamed() const { return m_name.IsNull() || m_name.IsEmpty(); }
    const Support::tavro_wstring& GetName() const { return m_name; }

    // The parameter's type, kept once known. Inferring it from the parameter's
    // place in the tree belongs to the tree builder; a parameter whose type
    // nobody set yet raises SE_ERR_OPT_FEAT_NOT_IMPL.
    Support::SqlTypeMetadata* GetMetadata();
    // Used by the builder once it knows the type.
    void SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata);

    Support::tavro_wstring GetLogString() const override;

private:
    uint16_t m_index;
    bool m_useDefaultValue;
    DSI::DSIParameterType m_parameterType;
    Support::tavro_wstring m_name;
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
};

} // namespace SQLEngine
} // namespace Tavro
