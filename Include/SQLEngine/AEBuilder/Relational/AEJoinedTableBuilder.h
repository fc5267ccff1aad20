#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// The join type of an inner or outer join node; any other kind raises the
// invalid-argument error.
AEJoinType TranslateJoinType(PSNonTerminalType in_kind);

// Builds a joined table of a FROM list: inner and outer joins with their ON
// condition, CROSS JOIN, and the ODBC outer-join escape, which gives the join
// it encloses. Both operands are built with the table-reference builder, so
// joins nest to any depth.
class AEJoinedTableBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    explicit AEJoinedTableBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEJoinedTableBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    void BuildCrossJoin(PSNonTerminalParseNode* in_node);
    // The ON condition is built while the scope's current join is the new
    // join, so that its names resolve against the join's operands.
    void BuildJoin(PSNonTerminalType in_kind, PSNonTerminalParseNode* in_node);
    void BuildVSOuterJoin(PSNonTerminalParseNode* in_node);

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
