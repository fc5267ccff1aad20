#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds a native value ({native 'text' [PASSING (...)] RETURNING type}): the
// text goes to the driver unchanged with the names of the PASSING values, and
// the driver's object answers for it; the RETURNING type is the value's type.
// A data engine that keeps the base hook refuses every native value, so the
// statement goes to the server as written.
class AENativeValueExprBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    explicit AENativeValueExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AENativeValueExprBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    // A node of another shape (not three children, a text that is no
    // literal, no RETURNING clause) is an invalid parse tree; a parameter the
    // driver leaves untyped raises SE_ERR_INVALID_SQL_TYPE_SPECIFIED.
    void BuildNativeValueExpr(PSNonTerminalParseNode* in_node);

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
