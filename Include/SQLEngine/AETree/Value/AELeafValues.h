#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandNodeClass.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Parser/PSTypes.h"

namespace Tavro {
namespace SQLEngine {

// A literal of the statement: its kind as the parser read it and its text.
class AELiteral : public AETerminalExprT<AEValueExpr>
{
public:
    AELiteral(PSLiteralType in_literalType, const Support::tavro_wstring& in_value);
    AELiteral(const AELiteral&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    AELiteral* GetAsLiteral() override { return this; }
    PSLiteralType GetLiteralType() const { return m_literalType; }
    const Support::tavro_wstring& GetLiteralValue() const { return m_value; }
    // Same kind and same text.
    bool IsEqual(const AENode* in_another) const override;

private:
    PSLiteralType m_literalType;
    Support::tavro_wstring m_value;
};

// An interval constant; its kind, text and precisions come with the literal
// rules.
AE_DECLARE_OPERAND_NODE_CLASS(AEIntervalLiteral, AETerminalExprT<AEValueExpr>)

// The NULL value.
class AENull : public AETerminalExprT<AEValueExpr>
{
public:
    AENull() = default;
    AENull(const AENull&) = default;

    AE_DECLARE_NODE_OPERATIONS();
};

} // namespace SQLEngine
} // namespace Tavro
