#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Tavro {
namespace SQLEngine {

// A literal as written (a character literal with its quotes) and its kind.
class PSLiteralParseNode : public PSParseNode
{
public:
    PSLiteralParseNode(const Support::tavro_wstring& in_text, PSLiteralType in_type);

    PSDataType GetDataType() const override;
    void AcceptVisitor(IParseTreeVisitor& in_visitor) override;
    PSLiteralType GetLiteralType() const override;
    // "PS_DT_LITERAL: " and the text.
    Support::tavro_wstring GetLogString() const override;
    Support::AutoPtr<PSParseNode> Clone() const override;

private:
    PSLiteralType m_type;
};

} // namespace SQLEngine
} // namespace Tavro
