#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Tavro {
namespace SQLEngine {

// A keyword that marks a construct: the construct's kind and the flag.
class PSFlagParseNode : public PSParseNode
{
public:
    PSFlagParseNode(PSNonTerminalType in_type, PSFlagValue in_flag);

    PSDataType GetDataType() const override;
    void AcceptVisitor(IParseTreeVisitor& in_visitor) override;
    PSFlagValue GetFlagValue() const override;
    // "PS_DT_FLAG: " and the flag's text.
    Support::tavro_wstring GetLogString() const override;
    // The kind of the construct the keyword belongs to.
    PSNonTerminalType GetNonTerminalType() const override;
    // The flag's keyword; a flag without one (1, 6, 18, 21, 22, 24, 27 and
    // anything outside 0 to 28) raises the invalid-argument error.
    const Support::tavro_wstring& ToString() const override;
    Support::AutoPtr<PSParseNode> Clone() const override;

private:
    PSNonTerminalType m_type;
    PSFlagValue m_flag;
};

} // namespace SQLEngine
} // namespace Tavro
