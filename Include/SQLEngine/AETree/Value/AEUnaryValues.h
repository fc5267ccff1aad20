#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// A value with a name (an AS alias or a generated one); its operand is child
// 0. The name and label are kept in the node's own column metadata, whose
// other properties follow the operand's.
class AERename : public AEUnaryValueExpr
{
public:
    // An empty name raises the invalid-argument error.
    AERename(Support::SharedPtr<AEValueExpr> in_operand, const Support::tavro_wstring& in_name);
    // The copy refreshes its metadata from the operand when first asked.
    AERename(const AERename& in_other);

    AE_DECLARE_NODE_OPERATIONS();

    // The operand's column metadata under the rename's name.
    DSI::DSIColumnMetadata* GetColumnMetadata() override;

    void SetName(const Support::tavro_wstring& in_name);

private:
    // The operand's metadata as last copied: the own record always differs
    // from the operand's by its name, so a change of the operand is told by
    // this copy, with a single comparison.
    Support::AutoPtr<DSI::DSIColumnMetadata> m_operandSeen;
};

} // namespace SQLEngine
} // namespace Tavro
