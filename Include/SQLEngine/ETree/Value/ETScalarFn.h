#pragma once

#include "SQLEngine/ETree/ETValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// The base of every scalar-function node, whatever function it computes:
// one node type and one visit for all of them. A function with arguments
// gives them as its children; the base has none.
class ETScalarFn : public ETValueExpr
{
public:
    void AcceptVisitor(ETNodeVisitor* in_visitor) override;
    ETNodeType GetNodeType() const override;
    size_t GetChildCount() const override { return 0; }
    // Raises the invalid-operation error ("GetChild").
    ETNode* GetChild(size_t in_index) override;

protected:
    ETScalarFn() = default;
};

} // namespace SQLEngine
} // namespace Tavro
