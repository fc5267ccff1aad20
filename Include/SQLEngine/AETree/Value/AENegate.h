#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// The arithmetic negation of its operand (child 0), which it is described by.
class AENegate : public AEUnaryValueExpr
{
public:
    explicit AENegate(Support::SharedPtr<AEValueExpr> in_operand) : AEUnaryValueExpr(std::move(in_operand)) {}
    AENegate(const AENegate&) = default;

    AE_DECLARE_NODE_OPERATIONS();
};

} // namespace SQLEngine
} // namespace Tavro
