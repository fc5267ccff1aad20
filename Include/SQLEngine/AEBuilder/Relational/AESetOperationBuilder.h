#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds UNION, EXCEPT and INTERSECT, with or without ALL: the left operand
// with the caller's new-scope flag, the right one always in scopes of its
// own, both checked for the same column count and convertible column types.
class AESetOperationBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    // A null scope raises the invalid-argument error.
    AESetOperationBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_isNewScope);
    ~AESetOperationBuilder() override;

    // Whether either operand referred to an enclosing scope.
    bool IsQueryCorrelated() const { return m_isQueryCorrelated; }

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
    bool m_isNewScope;
    bool m_isQueryCorrelated;
};

} // namespace SQLEngine
} // namespace Tavro
