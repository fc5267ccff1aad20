#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds a search condition in a query scope: AND, OR and NOT itself, every
// predicate through its predicate builder. The clause the caller set on the
// scope decides which operands are allowed; the checks happen where the
// operands are built. An AND operand on the left is moved to the right, so
// that chains of AND nest to the right.
class AEBooleanExprBuilder : public AEBuilderBaseT<AEBooleanExpr>
{
public:
    explicit AEBooleanExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEBooleanExprBuilder() override;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

protected:
    void BuildBinary(PSNonTerminalParseNode* in_node);
    void BuildNot(PSNonTerminalParseNode* in_node);

private:
    // The predicate built by a fresh builder of the kind over the scope.
    template <class PredicateBuilder>
    void BuildPredicate(PSNonTerminalParseNode* in_node);

    struct Dispatch;
    static const Dispatch DISPATCH[];

    Support::SharedPtr<AEQueryScope> m_queryScope;
};

// Builds the condition of a WHERE clause node.
class AEWhereSearchCondBuilder : public AEBuilderBaseT<AEBooleanExpr>
{
public:
    explicit AEWhereSearchCondBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEWhereSearchCondBuilder() override;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
