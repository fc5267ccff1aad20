/*
 * Turns the parse tree of a CASE expression's WHEN clauses into a value list. The visit method
 * picks the searched or the simple form, and BuildList checks each clause and passes it to the
 * matching item builder, which appends one node to m_nodePtr. Conditions and values are built
 * against the query scope given to the constructor.
 */
#include "SQLEngine/AEBuilder/Value/AEWhenClauseListBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AEWhenClauseListBuilder";

} // namespace

AEWhenClauseListBuilder::AEWhenClauseListBuilder(SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AEWhenClauseListBuilder::~AEWhenClauseListBuilder() = default;

void AEWhenClauseListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    // The two list kinds are the only ones accepted; any other node raises an error.
    switch (in_node->GetNonTerminalType())
    {
    case PS_NT_SEARCHED_WHEN_CLAUSE_LIST:
        BuildSearchedWhenClauseList(in_node);
        return;
    case PS_NT_SIMPLE_WHEN_CLAUSE_LIST:
        BuildSimpleWhenClauseList(in_node);
        return;
    default:
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

void AEWhenClauseListBuilder::BuildSearchedWhenClauseList(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_SEARCHED_WHEN_CLAUSE_LIST == in_node->GetNonTerminalType()));
    BuildList(in_node, PS_NT_SEARCHED_WHEN_CLAUSE, &AEWhenClauseListBuilder::BuildSearchedWhenClauseListItem);
}

void AEWhenClauseListBuilder::BuildSimpleWhenClauseList(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_SIMPLE_WHEN_CLAUSE_LIST == in_node->GetNonTerminalType()));
    BuildList(in_node, PS_NT_SIMPLE_WHEN_CLAUSE, &AEWhenClauseListBuilder::BuildSimpleWhenClauseListItem);
}

// in_buildItem has to match in_clauseKind, since each item builder asserts the kind of clause it
// receives.
void AEWhenClauseListBuilder::BuildList(PSNonTerminalParseNode* in_node, PSNonTerminalType in_clauseKind,
                                        ItemBuild in_buildItem)
{
    // A new list is started on each call and replaces what m_nodePtr held. The item builders rely
    // on it being there.
    m_nodePtr = Support::AutoPtr<AEValueList>(new AEValueList());
    // Parse order is kept, which matters because CASE takes the first WHEN that holds.
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        PSParseNode* clause = in_node->GetChild(index);
        // The kinds cannot be mixed: a simple clause inside a searched list is refused.
        if (!IsOfKind(clause, in_clauseKind))
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        (this->*in_buildItem)(clause);
    }
    if (m_nodePtr.IsNull())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

void AEWhenClauseListBuilder::BuildSearchedWhenClauseListItem(PSParseNode* in_node)
{
    TAVRO_ASSERT(in_node && IsOfKind(in_node, PS_NT_SEARCHED_WHEN_CLAUSE));
    TAVRO_ASSERT(!m_nodePtr.IsNull());
    // The shape is checked before the children are read: child 0 is the condition and child 1 the
    // THEN value.
    AE_REQUIRE_SHAPE(in_node, 2, 0, SOURCE_PATH);
    Support::AutoPtr<AEBooleanExpr> condition = AEBooleanExprBuilder(m_queryScope).Build(in_node->GetChild(0));
    SharedPtr<AEValueExpr> then = AEValueExprBuilder(m_queryScope).Build(in_node->GetChild(1));
    TAVRO_ASSERT(!condition.IsNull() && !then.IsNull());
    // The clause takes over the condition, which is empty after the move, so the null check has to
    // come before this line.
    m_nodePtr->AddNode(SharedPtr<AEValueExpr>(new AESearchedWhenClause(std::move(condition), then)));
}

void AEWhenClauseListBuilder::BuildSimpleWhenClauseListItem(PSParseNode* in_node)
{
    TAVRO_ASSERT(in_node && IsOfKind(in_node, PS_NT_SIMPLE_WHEN_CLAUSE));
    TAVRO_ASSERT(!m_nodePtr.IsNull());
    AE_REQUIRE_SHAPE(in_node, 2, 0, SOURCE_PATH);
    // The WHEN part is an ordinary value here, not a condition. For CASE x WHEN 1 THEN 5 the
    // clause holds 1 and 5, and x is not part of it.
    SharedPtr<AEValueExpr> whenValue = AEValueExprBuilder(m_queryScope).Build(in_node->GetChild(0));
    SharedPtr<AEValueExpr> then = AEValueExprBuilder(m_queryScope).Build(in_node->GetChild(1));
    TAVRO_ASSERT(!whenValue.IsNull() && !then.IsNull());
    m_nodePtr->AddNode(SharedPtr<AEValueExpr>(new AESimpleWhenClause(whenValue, then)));
}

} // namespace SQLEngine
} // namespace Tavro
