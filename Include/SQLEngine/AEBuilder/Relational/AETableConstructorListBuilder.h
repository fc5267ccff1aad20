#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/SharedObject.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds a VALUES list of rows: one table constructor per row, the rows
// joined left-deep by UNION ALL over the driver's coercion handler. All rows
// must have as many values as the first, checked before any is built.
class AETableConstructorListBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    // A null scope raises the invalid-argument error.
    explicit AETableConstructorListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AETableConstructorListBuilder() override;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    // The most rows a list may have: N rows nest N - 1 unions, and every
    // later pass over the tree recurses once per level, so a longer list is
    // refused as the parser refuses a parse tree that deep.
    static constexpr size_t MAX_ROW_COUNT = PSNonTerminalParseNode::MAX_TREE_HEIGHT;

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
