#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// DEFAULT in the values of a data-modifying statement. Its type is that of
// the column it stands for, which the statement gives it and keeps alive as
// long as the node; a copy refers to the same type.
class AEDefault : public AETerminalExprT<AEValueExpr>
{
public:
    AEDefault();
    AEDefault(const AEDefault&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AEDefault, GetAsDefault)

    // Raises the invalid-operation error until a type is set.
    Support::SqlTypeMetadata* GetMetadata() override;
    using AEValueExpr::SetMetadata;
    // Not owned.
    virtual void SetMetadata(Support::SqlTypeMetadata* in_targetMetadata);

private:
    Support::SqlTypeMetadata* m_targetMetadata;
};

} // namespace SQLEngine
} // namespace Tavro
