#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Parser/PSTypes.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;
class DSIExtDataEngineContext;
class ICoercionHandler;

// Builds one value expression in a query scope: literals (signed only under
// a sign), parameter markers, NULL, DEFAULT, USER, arithmetic, aggregates,
// column references, scalar subqueries, predicates used as values, the CASE
// forms (NULLIF, COALESCE and IF among them), function calls and native
// values (each by its own builder).
class AEValueExprBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    explicit AEValueExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEValueExprBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;
    void VisitFlagParseNode(PSFlagParseNode* in_node) override;
    void VisitIdentifierParseNode(PSIdentifierParseNode* in_node) override;
    void VisitParameterParseNode(PSParameterParseNode* in_node) override;
    void VisitLiteralParseNode(PSLiteralParseNode* in_node) override;
    void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node) override;

    // +, ||, -, * and / over two operands; + and || are both an addition.
    void BuildBinaryArithmetic(PSNonTerminalParseNode* in_node);
    // A negation; a literal under it is typed signed.
    void BuildUnaryMinusSign(PSNonTerminalParseNode* in_node);
    // The operand itself; a literal under it is typed signed.
    void BuildUnaryPlusSign(PSNonTerminalParseNode* in_node);
    // COUNT(*), or the argument of child 1 (which may hold neither an
    // aggregate nor a subquery) under the set quantifier of child 0, checked
    // against the clause being built.
    void BuildAggrFunction(SEAggrFunctionID in_function, PSNonTerminalParseNode* in_node);
    void BuildDatetimeOrGUIDLiteral(PSNonTerminalParseNode* in_node, PSLiteralType in_literalType);
    void BuildDefault(PSFlagParseNode* in_node);
    void BuildNull(PSFlagParseNode* in_node);
    void BuildLiteral(PSLiteralParseNode* in_node);
    void BuildIntervalLiteral(PSIntervalLiteralParseNode* in_node);
    // A bare identifier in value position is the character string it spells.
    void BuildIdentifier(PSIdentifierParseNode* in_node);
    // One AEParameter per marker, with the marker's index and DEFAULT flag,
    // registered with the data-engine context.
    void BuildParameter(PSParameterParseNode* in_node);

private:
    struct ValueKind;
    static const ValueKind* FindValueKind(PSNonTerminalType in_kind);

    // A query in a new nested scope, which must yield one column.
    void BuildSubQuery(PSNonTerminalParseNode* in_node);
    // A predicate built as a condition and held as a value.
    void BuildBooleanValue(PSNonTerminalParseNode* in_node);
    void BuildColumn(PSNonTerminalParseNode* in_node);
    // The call of USER, which takes no arguments.
    void BuildUser();
    // The lone operand of a sign, a literal typed signed.
    Support::SharedPtr<AEValueExpr> BuildSignedOperand(PSNonTerminalParseNode* in_node);

    DSIExtDataEngineContext* GetContext() const;
    ICoercionHandler* GetCoercionHandler() const;

    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
