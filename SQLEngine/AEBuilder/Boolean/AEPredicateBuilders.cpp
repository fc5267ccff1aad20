/*
 * Builds one expression node, or a small tree of them, for each kind of SQL predicate. The
 * builders share a pattern: check the shape of the parse node, build the operands in the current
 * query scope, then move them into the new node left in m_nodePtr. Row values and single values
 * are both brought into list form, and subqueries get a nested scope. A written NOT becomes a node
 * around the predicate, except for BETWEEN, which is rewritten as two comparisons.
 */
#include "SQLEngine/AEBuilder/Boolean/AEPredicateBuilders.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const BETWEEN_SOURCE_PATH = "AEBuilder/Boolean/AEBetweenPredicateBuilder";
const char* const COMPARISON_SOURCE_PATH = "AEBuilder/Boolean/AEComparisonPredicateBuilder";
const char* const EXISTS_SOURCE_PATH = "AEBuilder/Boolean/AEExistsPredicateBuilder";
const char* const IN_SOURCE_PATH = "AEBuilder/Boolean/AEInPredicateBuilder";
const char* const LIKE_SOURCE_PATH = "AEBuilder/Boolean/AELikePredicateBuilder";
const char* const NULL_SOURCE_PATH = "AEBuilder/Boolean/AENullPredicateBuilder";
const char* const QUANTIFIED_SOURCE_PATH = "AEBuilder/Boolean/AEQuantifiedComparisonPredicateBuilder";

using Owned = Support::AutoPtr<AEBooleanExpr>;
using OwnedList = Support::AutoPtr<AEValueList>;
using Scope = Support::SharedPtr<AEQueryScope>;

// A BETWEEN, IN or LIKE builder takes its own kind only.
void RequireKind(PSNonTerminalParseNode* in_node, PSNonTerminalType in_kind, const char* in_sourcePath)
{
    TAVRO_ASSERT(in_node);
    if (in_kind != in_node->GetNonTerminalType())
    {
        SETHROW_INVALID_OPR_IN("VisitNonTerminalParseNode", in_sourcePath);
    }
}

// Whether the IS-or-IS-NOT flag of the predicate says NOT.
bool IsNegated(PSParseNode* in_flag)
{
    // Expects the flag node that the grammar puts beside the predicate, not the predicate itself.
    TAVRO_ASSERT(PS_NT_IS_OR_IS_NOT == in_flag->GetNonTerminalType());
    return PS_FLAG_NOT == in_flag->GetFlagValue();
}

Owned NegatedIf(bool in_isNegated, Owned in_predicate)
{
    // Ownership moves on either path: into the new NOT node, or straight back to the caller.
    return in_isNegated ? Owned(new AENot(std::move(in_predicate))) : std::move(in_predicate);
}

DSIExtDataEngineContext* ContextOf(const Scope& in_scope)
{
    return in_scope->GetDataEngine().GetContext();
}

// A predicate's operand: a parenthesised row value, or the one value written
// alone. An empty row has no value to compare and is refused.
OwnedList BuildOperand(const Scope& in_scope, PSParseNode* in_node, const char* in_sourcePath)
{
    // The result is a list in both cases, so the predicates need no separate path for single
    // values: x gives a list of 1 entry and (a, b) a list of 2.
    TAVRO_ASSERT(in_node);
    if (!IsOfKind(in_node, PS_NT_ROW_VALUE_LIST))
    {
        OwnedList single(new AEValueList());
        single->AddNode(AEValueExprBuilder(in_scope).Build(in_node));
        return single;
    }
    // This check has to come before the row builder, since a predicate over no values would have
    // nothing to test.
    if (0 == in_node->GetChildCount())
    {
        SETHROW_INVALID_PT_IN(in_sourcePath);
    }
    return AERowValueListBuilder(in_scope).Build(in_node);
}

// A predicate's query expression, built in a scope nested in the current one.
Support::AutoPtr<AERelationalExpr> BuildSubQuery(const Scope& in_scope, PSParseNode* in_node)
{
    // The builder is a named local because it is asked after Build whether the query turned out to
    // be correlated, that is, whether it refers to the enclosing query.
    AERelationalExprBuilder queries(in_scope, true);
    Support::AutoPtr<AERelationalExpr> query = queries.Build(in_node);
    return Support::AutoPtr<AERelationalExpr>(
        new AESubQuery(std::move(query), Support::tavro_wstring(), queries.IsQueryCorrelated(), false));
}

// A second copy of the tested row value. The markers of the copy keep their
// numbers and are not registered again, so the statement counts each once and
// both copies share one parameter record. References inside a copied
// subquery are re-pointed to the copy's own relations; references to the
// enclosing query's relations stay as they are.
OwnedList CopyTestedValue(const AEValueList& in_tested)
{
    OwnedList copy = CloneNode(in_tested);
    // Validation is needed only if the copy contains a subquery, whether as a value or as a
    // relation. Without one there are no inner relations to re-point, and the plain clone is
    // enough.
    if ((nullptr != AEUtils::FindNextAENodeOfType(copy.Get(), AE_NT_VX_SUBQUERY)) ||
        (nullptr != AEUtils::FindNextAENodeOfType(copy.Get(), AE_NT_RX_SUBQUERY)))
    {
        // The mode matters: the tested value still belongs to the enclosing query, so references
        // to that query's relations must not be touched.
        AECloneValidator validator(AECloneValidator::LEAVE_OUTER_REFERENCES);
        validator.Validate(copy.Get());
    }
    return copy;
}

// Takes over both lists. A list can therefore serve one comparison only, which is why BETWEEN
// needs a copy of its tested value.
Owned MakeComparison(const Scope& in_scope, SEComparisonType in_operator, OwnedList in_left, OwnedList in_right)
{
    return Owned(new AEComparison(ContextOf(in_scope), in_operator, std::move(in_left), std::move(in_right)));
}

} // namespace

// Expects three children: the tested value, the NOT flag and the pair of bounds. The predicate has
// no node of its own in the result; it is expressed through two comparisons joined by AND or OR.
void AEBetweenPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    RequireKind(in_node, PS_NT_BETWEEN, BETWEEN_SOURCE_PATH);
    AE_REQUIRE_SHAPE(in_node, 3, 3, BETWEEN_SOURCE_PATH);
    OwnedList tested = BuildOperand(m_queryScope, in_node->GetChild(0), BETWEEN_SOURCE_PATH);
    // The copy is made while the original is still here; the translations below move it into the
    // first comparison.
    OwnedList testedCopy = CopyTestedValue(*tested);
    // This AND is just the word between the bounds, as in BETWEEN 3 AND 7. It is read here
    // directly and must not reach the boolean builder, which would take the bounds for conditions.
    PSParseNode* bounds = in_node->GetChild(2);
    TAVRO_ASSERT(PS_NT_AND == bounds->GetNonTerminalType());
    AE_REQUIRE_SHAPE(bounds, 2, 2, BETWEEN_SOURCE_PATH);
    OwnedList lower = BuildOperand(m_queryScope, bounds->GetChild(0), BETWEEN_SOURCE_PATH);
    OwnedList upper = BuildOperand(m_queryScope, bounds->GetChild(1), BETWEEN_SOURCE_PATH);
    if (IsNegated(in_node->GetChild(1)))
    {
        DoDeMorgansTranslation(std::move(tested), std::move(testedCopy), std::move(lower), std::move(upper));
        return;
    }
    DoRegularTranslation(std::move(tested), std::move(testedCopy), std::move(lower), std::move(upper));
}

// x BETWEEN 3 AND 7 becomes x >= 3 AND x <= 7, so both bounds belong to the range. If the lower
// bound exceeds the upper one, as in BETWEEN 7 AND 3, no value meets both comparisons.
void AEBetweenPredicateBuilder::DoRegularTranslation(OwnedList in_tested, OwnedList in_testedCopy, OwnedList in_lower,
                                                     OwnedList in_upper)
{
    Owned atLeast = MakeComparison(m_queryScope, SE_COMP_GE, std::move(in_tested), std::move(in_lower));
    Owned atMost = MakeComparison(m_queryScope, SE_COMP_LE, std::move(in_testedCopy), std::move(in_upper));
    m_nodePtr = Owned(new AEAnd(std::move(atLeast), std::move(atMost)));
}

// x NOT BETWEEN 3 AND 7 becomes x < 3 OR x > 7. The negation is worked into the operators, so no
// NOT node is made: 2 and 9 qualify, while 3 and 7 do not. Each operator must stay the exact
// opposite of its partner in DoRegularTranslation.
void AEBetweenPredicateBuilder::DoDeMorgansTranslation(OwnedList in_tested, OwnedList in_testedCopy,
                                                       OwnedList in_lower, OwnedList in_upper)
{
    Owned below = MakeComparison(m_queryScope, SE_COMP_LT, std::move(in_tested), std::move(in_lower));
    Owned above = MakeComparison(m_queryScope, SE_COMP_GT, std::move(in_testedCopy), std::move(in_upper));
    m_nodePtr = Owned(new AEOr(std::move(below), std::move(above)));
}

// Serves the six comparison operators of the dispatch table; the node's own kind selects which
// one.
void AEComparisonPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    AE_REQUIRE_SHAPE(in_node, 2, 2, COMPARISON_SOURCE_PATH);
    // Both sides are expected as row value lists, so even a = 1 arrives as two lists with one
    // entry each.
    TAVRO_ASSERT(PS_NT_ROW_VALUE_LIST == in_node->GetChild(0)->GetNonTerminalType());
    TAVRO_ASSERT(PS_NT_ROW_VALUE_LIST == in_node->GetChild(1)->GetNonTerminalType());
    const SEComparisonType comparison = AEUtils::TranslatePTComparisonType(in_node->GetNonTerminalType());
    OwnedList left = BuildOperand(m_queryScope, in_node->GetChild(0), COMPARISON_SOURCE_PATH);
    OwnedList right = BuildOperand(m_queryScope, in_node->GetChild(1), COMPARISON_SOURCE_PATH);
    m_nodePtr = Support::AutoPtr<AEComparison>(
        new AEComparison(ContextOf(m_queryScope), comparison, std::move(left), std::move(right)));
}

void AEExistsPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    AE_REQUIRE_SHAPE(in_node, 1, 1, EXISTS_SOURCE_PATH);
    // Any number of columns: EXISTS reads no value of its subquery.
    m_nodePtr = Support::AutoPtr<AEExistsPredicate>(new AEExistsPredicate(BuildSubQuery(m_queryScope, in_node->GetChild(0))));
}

// Children are the tested value, the NOT flag and the source, which is either a written list or a
// subquery. Both sources end in the same predicate node.
void AEInPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    RequireKind(in_node, PS_NT_IN, IN_SOURCE_PATH);
    AE_REQUIRE_SHAPE(in_node, 3, 3, IN_SOURCE_PATH);
    OwnedList left = BuildOperand(m_queryScope, in_node->GetChild(0), IN_SOURCE_PATH);
    PSParseNode* source = in_node->GetChild(2);
    Support::AutoPtr<AENode> right;
    // The parse kind decides. Anything that is not a value list goes to the subquery builder.
    if (IsOfKind(source, PS_NT_VALUE_LIST))
    {
        OwnedList values(new AEValueList());
        const size_t count = source->GetChildCount();
        // Entries are built one by one in written order, each as a single value. Duplicates stay
        // in the list.
        for (size_t index = 0; index < count; ++index)
        {
            values->AddNode(AEValueExprBuilder(m_queryScope).Build(source->GetChild(index)));
        }
        // Detach moves the list into a pointer to the common base AENode, the type that can hold
        // either source. Later code has to ask the node type to tell them apart, as
        // AEBooleanOperandWalk does.
        right = Support::AutoPtr<AENode>(values.Detach());
    }
    else
    {
        Support::AutoPtr<AERelationalExpr> subquery = BuildSubQuery(m_queryScope, source);
        // Checked before the predicate is made, while the subquery is still held as a relational
        // expression. The quantified comparison makes the same check; EXISTS does not.
        AESemantics::RejectSQWithMultiExprs(subquery.Get());
        right = Support::AutoPtr<AENode>(subquery.Detach());
    }
    Owned predicate(new AEInPredicate(ContextOf(m_queryScope), std::move(left), std::move(right)));
    // x NOT IN (1, 2) becomes NOT (x IN (1, 2)): the predicate node itself carries no negation.
    m_nodePtr = NegatedIf(IsNegated(in_node->GetChild(1)), std::move(predicate));
}

// Children are the value, the NOT flag, the pattern and the escape character. The fourth child is
// always present in the shape but may be a null node when no ESCAPE was written.
void AELikePredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    RequireKind(in_node, PS_NT_LIKE, LIKE_SOURCE_PATH);
    AE_REQUIRE_SHAPE(in_node, 4, 3, LIKE_SOURCE_PATH);
    Support::SharedPtr<AEValueExpr> value = AEValueExprBuilder(m_queryScope).Build(in_node->GetChild(0));
    Support::SharedPtr<AEValueExpr> pattern = AEValueExprBuilder(m_queryScope).Build(in_node->GetChild(2));
    const bool isNegated = IsNegated(in_node->GetChild(1));
    // Stays an empty pointer when there is no ESCAPE and is passed on like that, so the predicate
    // can tell a missing escape character from a given one.
    Support::SharedPtr<AEValueExpr> escape;
    if (!IsNull(in_node->GetChild(3)))
    {
        escape = AEValueExprBuilder(m_queryScope).Build(in_node->GetChild(3));
    }
    Owned predicate(new AELikePredicate(ContextOf(m_queryScope), value, pattern, escape));
    m_nodePtr = NegatedIf(isNegated, std::move(predicate));
}

// Handles IS NULL and IS NOT NULL. The operand may be a whole row, so it is held as a list; IS NOT
// NULL is the same predicate with a NOT node around it.
void AENullPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    AE_REQUIRE_SHAPE(in_node, 2, 2, NULL_SOURCE_PATH);
    OwnedList tested = BuildOperand(m_queryScope, in_node->GetChild(0), NULL_SOURCE_PATH);
    Owned predicate(new AENullPredicate(std::move(tested)));
    m_nodePtr = NegatedIf(IsNegated(in_node->GetChild(1)), std::move(predicate));
}

// For x > ALL (subquery), child 0 is the > node holding x and the subquery, and child 1 is the
// quantifier. The comparison node is taken apart here and not sent to
// AEComparisonPredicateBuilder, which would read the subquery as a row value.
void AEQuantifiedComparisonPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(PS_NT_QUANTIFIED_COMPARISON_PREDICATE == in_node->GetNonTerminalType());
    AE_REQUIRE_SHAPE(in_node, 2, 2, QUANTIFIED_SOURCE_PATH);
    PSParseNode* comparison = in_node->GetChild(0);
    // The test for zero children has to stand first, as the next one reads child 0. The left side
    // must be a row value list, and exactly two children are accepted.
    if ((0 == comparison->GetChildCount()) || !IsOfKind(comparison->GetChild(0), PS_NT_ROW_VALUE_LIST) ||
        (2 != comparison->GetChildCount()))
    {
        SETHROW_INVALID_PT_IN(QUANTIFIED_SOURCE_PATH);
    }
    PSParseNode* quantifier = in_node->GetChild(1);
    TAVRO_ASSERT(PS_NT_QUANTIFIER == quantifier->GetNonTerminalType());
    OwnedList left = BuildOperand(m_queryScope, comparison->GetChild(0), QUANTIFIED_SOURCE_PATH);
    Support::AutoPtr<AERelationalExpr> subquery = BuildSubQuery(m_queryScope, comparison->GetChild(1));
    AESemantics::RejectSQWithMultiExprs(subquery.Get());
    // The operator comes from the kind of the inner comparison node and the quantifier from the
    // flag of its sibling. The left list and the subquery are both moved into the node, which then
    // owns them.
    m_nodePtr = Support::AutoPtr<AEQuantifiedComparison>(new AEQuantifiedComparison(
        ContextOf(m_queryScope), AEUtils::TranslatePTComparisonType(comparison->GetNonTerminalType()),
        AEUtils::TranslatePTQuantifierFlag(quantifier->GetFlagValue()), std::move(left), std::move(subquery)));
}

} // namespace SQLEngine
} // namespace Tavro
