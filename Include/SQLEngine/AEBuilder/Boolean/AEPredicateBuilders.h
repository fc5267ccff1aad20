#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// The builders of the predicates of a search condition. Each checks the
// shape of its predicate node, builds the operands in child order over the
// same scope and makes the predicate node, whose constructor checks and
// coerces the operands' types. IN, LIKE and IS NULL stand under an AENot when
// negated; NOT BETWEEN becomes the OR of two comparisons.
template <class Node>
class AEPredicateBuilderT : public AEBuilderBaseT<Node>
{
public:
    explicit AEPredicateBuilderT(Support::SharedPtr<AEQueryScope> in_queryScope)
        : m_queryScope(std::move(in_queryScope))
    {
    }

protected:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

// x BETWEEN l AND u as x >= l AND x <= u, NOT BETWEEN as x < l OR x > u. The
// tested value is built once; the second comparison gets a copy of it, so that
// a parameter marker there is one parameter and a subquery is built once.
class AEBetweenPredicateBuilder : public AEPredicateBuilderT<AEBooleanExpr>
{
public:
    using AEPredicateBuilderT::AEPredicateBuilderT;
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

protected:
    void DoRegularTranslation(Support::AutoPtr<AEValueList> in_tested, Support::AutoPtr<AEValueList> in_testedCopy,
                              Support::AutoPtr<AEValueList> in_lower, Support::AutoPtr<AEValueList> in_upper);
    void DoDeMorgansTranslation(Support::AutoPtr<AEValueList> in_tested, Support::AutoPtr<AEValueList> in_testedCopy,
                                Support::AutoPtr<AEValueList> in_lower, Support::AutoPtr<AEValueList> in_upper);
};

class AEComparisonPredicateBuilder : public AEPredicateBuilderT<AEComparison>
{
public:
    using AEPredicateBuilderT::AEPredicateBuilderT;
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;
};

class AEExistsPredicateBuilder : public AEPredicateBuilderT<AEExistsPredicate>
{
public:
    using AEPredicateBuilderT::AEPredicateBuilderT;
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;
};

class AEInPredicateBuilder : public AEPredicateBuilderT<AEBooleanExpr>
{
public:
    using AEPredicateBuilderT::AEPredicateBuilderT;
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;
};

class AELikePredicateBuilder : public AEPredicateBuilderT<AEBooleanExpr>
{
public:
    using AEPredicateBuilderT::AEPredicateBuilderT;
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;
};

class AENullPredicateBuilder : public AEPredicateBuilderT<AEBooleanExpr>
{
public:
    using AEPredicateBuilderT::AEPredicateBuilderT;
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;
};

class AEQuantifiedComparisonPredicateBuilder : public AEPredicateBuilderT<AEQuantifiedComparison>
{
public:
    using AEPredicateBuilderT::AEPredicateBuilderT;
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;
};

} // namespace SQLEngine
} // namespace Tavro
