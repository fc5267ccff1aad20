/*
 * Turns the parse tree of a search condition into a tree of boolean expressions. A table maps each
 * parse node kind to a method: AND, OR and NOT are built here from operands built recursively, and
 * predicates are passed to their own builders. The results are left in m_nodePtr, and the query
 * scope is shared down the whole recursion. The WHERE builder checks its clause node and passes on
 * the condition inside.
 */
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Boolean/AEPredicateBuilders.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Boolean/AEBooleanExprBuilder";
const char* const WHERE_SOURCE_PATH = "AEBuilder/Boolean/AEWhereSearchCondBuilder";

using Owned = Support::AutoPtr<AEBooleanExpr>;

} // namespace

struct AEBooleanExprBuilder::Dispatch
{
    PSNonTerminalType m_kind;
    void (AEBooleanExprBuilder::*m_build)(PSNonTerminalParseNode*);
};

// A kind without a row here is refused by VisitNonTerminalParseNode, so a new predicate needs both
// a builder and a row. The six comparison kinds share one builder, which reads the operator from
// the node itself.
const AEBooleanExprBuilder::Dispatch AEBooleanExprBuilder::DISPATCH[] = {
    {PS_NT_AND, &AEBooleanExprBuilder::BuildBinary},
    {PS_NT_OR, &AEBooleanExprBuilder::BuildBinary},
    {PS_NT_NOT, &AEBooleanExprBuilder::BuildNot},
    {PS_NT_BETWEEN, &AEBooleanExprBuilder::BuildPredicate<AEBetweenPredicateBuilder>},
    {PS_NT_EQUALS_OP, &AEBooleanExprBuilder::BuildPredicate<AEComparisonPredicateBuilder>},
    {PS_NT_NOT_EQUALS_OP, &AEBooleanExprBuilder::BuildPredicate<AEComparisonPredicateBuilder>},
    {PS_NT_GREATER_THAN_OP, &AEBooleanExprBuilder::BuildPredicate<AEComparisonPredicateBuilder>},
    {PS_NT_GREATER_THAN_OR_EQUALS_OP, &AEBooleanExprBuilder::BuildPredicate<AEComparisonPredicateBuilder>},
    {PS_NT_LESS_THAN_OP, &AEBooleanExprBuilder::BuildPredicate<AEComparisonPredicateBuilder>},
    {PS_NT_LESS_THAN_OR_EQUALS_OP, &AEBooleanExprBuilder::BuildPredicate<AEComparisonPredicateBuilder>},
    {PS_NT_EXISTS, &AEBooleanExprBuilder::BuildPredicate<AEExistsPredicateBuilder>},
    {PS_NT_IN, &AEBooleanExprBuilder::BuildPredicate<AEInPredicateBuilder>},
    {PS_NT_LIKE, &AEBooleanExprBuilder::BuildPredicate<AELikePredicateBuilder>},
    {PS_NT_NULL, &AEBooleanExprBuilder::BuildPredicate<AENullPredicateBuilder>},
    {PS_NT_QUANTIFIED_COMPARISON_PREDICATE, &AEBooleanExprBuilder::BuildPredicate<AEQuantifiedComparisonPredicateBuilder>},
};

AEBooleanExprBuilder::AEBooleanExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
}

AEBooleanExprBuilder::~AEBooleanExprBuilder() = default;

void AEBooleanExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    const Dispatch* entry = FindByKind(DISPATCH, in_node->GetNonTerminalType());
    if (nullptr == entry)
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    (this->*entry->m_build)(in_node);
}

// Uses a fresh builder on the same scope for each predicate. Detach gives up the builder's
// ownership just as the new pointer takes it, so the node has one owner throughout.
template <class PredicateBuilder>
void AEBooleanExprBuilder::BuildPredicate(PSNonTerminalParseNode* in_node)
{
    PredicateBuilder predicate(m_queryScope);
    m_nodePtr = Owned(predicate.Build(in_node).Detach());
}

// Builds AND and OR and shifts an AND on the left to the right side. (a AND b) AND c becomes c AND
// (a AND b), and (a AND b) OR c becomes c OR (a AND b). The meaning is unchanged, since both
// operators allow their operands to be swapped; without an AND on the left, the written order
// stays.
void AEBooleanExprBuilder::BuildBinary(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    AE_REQUIRE_SHAPE(in_node, 2, 2, SOURCE_PATH);
    PSParseNode* first = in_node->GetChild(0);
    PSParseNode* second = in_node->GetChild(1);
    const bool isAnd = (PS_NT_AND == in_node->GetNonTerminalType());
    AEBooleanExprBuilder operands(m_queryScope);
    Owned left;
    Owned right;
    if (!IsOfKind(first, PS_NT_AND))
    {
        left = operands.Build(first);
        right = operands.Build(second);
    }
    else
    {
        // An AND on the left goes to the right: the later operand is built
        // first and leads.
        Owned built1 = operands.Build(second);
        Owned built0 = operands.Build(first);
        // With an AND on both sides, the later one is taken apart: (a AND b) AND (c AND d) ends as
        // d AND (c AND (a AND b)). This applies under AND alone, as regrouping across an OR would
        // change the result.
        if (isAnd && IsOfKind(second, PS_NT_AND))
        {
            // The cast holds because building an AND node always ends in an AEAnd, whichever way
            // its operands were arranged.
            AEAnd* inner = built1->GetAsAnd();
            // Both operands are moved out of the inner node. Its empty shell stays with built1 and
            // is freed at the end of the block.
            Owned innerLeft = inner->TakeLeftOperand();
            right = Owned(new AEAnd(std::move(innerLeft), std::move(built0)));
            left = inner->TakeRightOperand();
        }
        else
        {
            left = std::move(built1);
            right = std::move(built0);
        }
    }
    if (isAnd)
    {
        m_nodePtr = Owned(new AEAnd(std::move(left), std::move(right)));
        return;
    }
    TAVRO_ASSERT(PS_NT_OR == in_node->GetNonTerminalType());
    m_nodePtr = Owned(new AEOr(std::move(left), std::move(right)));
}

// Keeps the negation as a node around the operand and does not push it down into it. The operand
// gets a builder of its own, so its result does not pass through this builder's m_nodePtr.
void AEBooleanExprBuilder::BuildNot(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(PS_NT_NOT == in_node->GetNonTerminalType());
    AE_REQUIRE_SHAPE(in_node, 1, 1, SOURCE_PATH);
    Owned operand = AEBooleanExprBuilder(m_queryScope).Build(in_node->GetChild(0));
    m_nodePtr = Owned(new AENot(std::move(operand)));
}

AEWhereSearchCondBuilder::AEWhereSearchCondBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
}

AEWhereSearchCondBuilder::~AEWhereSearchCondBuilder() = default;

// The clause node itself leaves no trace in the result: WHERE a = 1 yields just the comparison.
// Other clause kinds are refused.
void AEWhereSearchCondBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    if (PS_NT_WHERE_CLAUSE != in_node->GetNonTerminalType())
    {
        SETHROW_INVALID_PT_IN(WHERE_SOURCE_PATH);
    }
    AE_REQUIRE_SHAPE(in_node, 1, 1, WHERE_SOURCE_PATH);
    m_nodePtr = AEBooleanExprBuilder(m_queryScope).Build(in_node->GetChild(0));
}

} // namespace SQLEngine
} // namespace Tavro
