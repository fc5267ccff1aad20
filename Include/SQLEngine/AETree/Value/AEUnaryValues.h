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
    AERename(const AERename&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    // The operand's column metadata under the rename's name.
    DSI::DSIColumnMetadata* GetColumnMetadata() override;

    void SetName(const Support::tavro_wstring& in_name);
};

} // namespace SQLEngine
} // namespace Tavro
