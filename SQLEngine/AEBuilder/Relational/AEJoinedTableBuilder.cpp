/*
 * Builds the relational node for a joined table out of its parse node. The visitor looks at the
 * node kind and goes one of three ways: a cross join takes two operands, a conditioned join takes
 * two operands and an ON condition, and the outer join wrapper hands its one child to a fresh
 * builder. JOIN_KINDS serves both as the test for a conditioned join and as its translation into
 * an AEJoinType. Operands are built left then right, before the condition, in the query scope they
 * share.
 */
#include "SQLEngine/AEBuilder/Relational/AEJoinedTableBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprProcessors.h"
#include "SQLEngine/AEBuilder/Relational/AETableRefBuilder.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Relational/AEJoinedTableBuilder";

struct JoinKind
{
    PSNonTerminalType m_kind;
    AEJoinType m_type;
};

// A join kind added here is accepted by the visitor and by TranslateJoinType alike; the cross join
// is absent because it has no condition and a node type of its own.
const JoinKind JOIN_KINDS[] = {
    {PS_NT_INNER_JOIN, AE_INNER_JOIN},
    {PS_NT_LEFT_OUTER_JOIN, AE_LEFT_OUTER_JOIN},
    {PS_NT_RIGHT_OUTER_JOIN, AE_RIGHT_OUTER_JOIN},
    {PS_NT_FULL_OUTER_JOIN, AE_FULL_OUTER_JOIN},
};

// Sets the scope's current join for the time its ON condition is built and
// clears it on every way out, a failure included.
class CurrentJoinExpr
{
public:
    CurrentJoinExpr(AEQueryScope& io_scope, AEJoin* in_join) : m_scope(io_scope) { m_scope.SetCurrentJoinExpr(in_join); }
    ~CurrentJoinExpr() { m_scope.SetCurrentJoinExpr(nullptr); }
    CurrentJoinExpr(const CurrentJoinExpr&) = delete;
    CurrentJoinExpr& operator=(const CurrentJoinExpr&) = delete;

private:
    AEQueryScope& m_scope;
};

} // namespace

// Raises an invalid-argument error for a kind outside the table, PS_NT_CROSS_JOIN included.
AEJoinType TranslateJoinType(PSNonTerminalType in_kind)
{
    const JoinKind* join = FindByKind(JOIN_KINDS, in_kind);
    if (nullptr == join)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return join->m_type;
}

AEJoinedTableBuilder::AEJoinedTableBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AEJoinedTableBuilder::~AEJoinedTableBuilder() = default;

void AEJoinedTableBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    const PSNonTerminalType kind = in_node->GetNonTerminalType();
    if (PS_NT_CROSS_JOIN == kind)
    {
        BuildCrossJoin(in_node);
    }
    else if (nullptr != FindByKind(JOIN_KINDS, kind))
    {
        BuildJoin(kind, in_node);
    }
    else if (PS_NT_OUTER_JOIN_VT == kind)
    {
        BuildVSOuterJoin(in_node);
    }
    else
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

void AEJoinedTableBuilder::BuildCrossJoin(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(PS_NT_CROSS_JOIN == in_node->GetNonTerminalType());
    AE_REQUIRE_SHAPE(in_node, 2, 2, SOURCE_PATH);
    AETableRefBuilder operands(m_queryScope);
    Support::AutoPtr<AERelationalExpr> left = operands.Build(in_node->GetChild(0));
    Support::AutoPtr<AERelationalExpr> right = operands.Build(in_node->GetChild(1));
    m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AECrossJoin(std::move(left), std::move(right)));
}

void AEJoinedTableBuilder::BuildJoin(PSNonTerminalType in_kind, PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    AE_REQUIRE_SHAPE(in_node, 3, 3, SOURCE_PATH);
    // Both operands get the same flag whichever side is preserved: a LEFT OUTER JOIN marks its
    // left and its right operand, an inner join neither.
    const bool isOuter = (PS_NT_INNER_JOIN != in_kind);
    AETableRefBuilder operands(m_queryScope);
    Support::AutoPtr<AERelationalExpr> left = operands.Build(in_node->GetChild(0));
    left->SetIsOuterJoinExpr(isOuter);
    Support::AutoPtr<AERelationalExpr> right = operands.Build(in_node->GetChild(1));
    right->SetIsOuterJoinExpr(isOuter);
    AEJoin* join = new AEJoin(TranslateJoinType(in_kind), std::move(left), std::move(right));
    // m_nodePtr owns the join from here on, so a failure in the condition does not leak it, while
    // the raw pointer stays usable for the scope and for SetJoinCond.
    m_nodePtr = Support::AutoPtr<AERelationalExpr>(join);

    Support::AutoPtr<AEBooleanExpr> condition;
    {
        // The join has to exist before its condition, since the scope points at it while the ON
        // expression is built; the inner block ends that before the outer references are
        // processed.
        CurrentJoinExpr current(*m_queryScope, join);
        condition = AEBooleanExprBuilder(m_queryScope).Build(in_node->GetChild(2));
    }
    // A top-most scope has no enclosing query whose columns the condition could name.
    if (!m_queryScope->IsTopMost())
    {
        AEBooleanExprOuterRefProcessor::Process(*condition, m_queryScope);
    }
    join->SetJoinCond(std::move(condition));
}

void AEJoinedTableBuilder::BuildVSOuterJoin(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    AE_REQUIRE_SHAPE(in_node, 1, 1, SOURCE_PATH);
    m_nodePtr = AEJoinedTableBuilder(m_queryScope).Build(in_node->GetChild(0));
}

} // namespace SQLEngine
} // namespace Tavro
