#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;
class AEValueList;
class DSIExtDataEngineContext;
class ICoercionHandler;

// Builds the conditional forms of the SQL text as the two CASE nodes: a
// searched CASE, a simple CASE, and NULLIF, COALESCE and IF rewritten as
// searched CASE expressions, so that later passes meet only two kinds.
// NULLIF(a, b) is CASE WHEN a = b THEN NULL ELSE a END, COALESCE(x1, ...,
// xk) is CASE WHEN NOT (x1 IS NULL) THEN x1 ... END without ELSE, IF(c, x,
// y) is CASE WHEN c THEN x ELSE y END; an argument written once and used
// twice is built twice, into two separate nodes. Every CASE node gets the
// coercion handler of the engine's behaviour provider and types itself.
class AECaseExprBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    explicit AECaseExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AECaseExprBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    void BuildSearchedCase(PSNonTerminalParseNode* in_node);
    void BuildSimpleCase(PSNonTerminalParseNode* in_node);
    void BuildNullIf(PSNonTerminalParseNode* in_node);
    void BuildCoalesce(PSNonTerminalParseNode* in_node);
    void BuildIf(PSNonTerminalParseNode* in_node);

    Support::SharedPtr<AEValueExpr> BuildValue(PSParseNode* in_node);
    Support::AutoPtr<AEValueList> BuildRow(PSParseNode* in_node);
    // The ELSE value, or none for the empty node of an ELSE left out.
    Support::SharedPtr<AEValueExpr> BuildElse(PSParseNode* in_node);
    void MakeSearchedCase(Support::AutoPtr<AEValueList> in_whenClauses, Support::SharedPtr<AEValueExpr> in_elseValue);

    DSIExtDataEngineContext* GetContext() const;
    ICoercionHandler* GetCoercionHandler() const;

    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
