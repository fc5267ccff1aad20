#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// The arithmetic negation of its operand (child 0), which it is described
// by unless it is given a wider type of its own (the data source's typing of
// the negation); the operand is then converted to that type first.
class AENegate : public AEUnaryValueExpr
{
public:
    explicit AENegate(Support::SharedPtr<AEValueExpr> in_operand) : AEUnaryValueExpr(std::move(in_operand)) {}
    AENegate(Support::SharedPtr<AEValueExpr> in_operand, Support::AutoPtr<Support::SqlTypeMetadata> in_type)
        : AEUnaryValueExpr(std::move(in_operand))
    {
        if (!in_type.IsNull())
        {
            SetMetadata(std::move(in_type));
        }
    }
    AENegate(const AENegate&) = default;

    Support::SqlTypeMetadata* GetMetadata() override
    {
        Support::SqlTypeMetadata* own = GetOwnMetadata();
        return (nullptr != own) ? own : AEUnaryValueExpr::GetMetadata();
    }

    // A type of its own has its own size: a SMALLINT negated as an INTEGER
    // is 10 digits wide, as every INTEGER, not the operand's 5.
    uint32_t GetColumnSize() override
    {
        Support::SqlTypeMetadata* own = GetOwnMetadata();
        const uint32_t operandSize = AEUnaryValueExpr::GetColumnSize();
        return (nullptr != own) ? own->GetColumnSize(operandSize) : operandSize;
    }

    AE_DECLARE_NODE_OPERATIONS();
};

} // namespace SQLEngine
} // namespace Tavro
