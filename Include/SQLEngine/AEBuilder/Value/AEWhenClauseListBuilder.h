#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds the WHEN list of a CASE into a new value list of WHEN-clause nodes,
// in written order: a searched list into AESearchedWhenClause nodes (each
// condition built as a search condition), a simple list into
// AESimpleWhenClause nodes. The list's kind decides the clauses' kind.
class AEWhenClauseListBuilder : public AEBuilderBaseT<AEValueList>
{
public:
    explicit AEWhenClauseListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEWhenClauseListBuilder() override;

    void BuildSearchedWhenClauseList(PSNonTerminalParseNode* in_node);
    void BuildSimpleWhenClauseList(PSNonTerminalParseNode* in_node);
    // Each builds one clause and appends it to the list being built.
    void BuildSearchedWhenClauseListItem(PSParseNode* in_node);
    void BuildSimpleWhenClauseListItem(PSParseNode* in_node);

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    using ItemBuild = void (AEWhenClauseListBuilder::*)(PSParseNode*);
    void BuildList(PSNonTerminalParseNode* in_node, PSNonTerminalType in_clauseKind, ItemBuild in_buildItem);

    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
