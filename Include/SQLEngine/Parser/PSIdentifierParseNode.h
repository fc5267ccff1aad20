#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Tavro {
namespace SQLEngine {

// A name as written; quoted when it was written in quotes.
class PSIdentifierParseNode : public PSParseNode
{
public:
    PSIdentifierParseNode(const Support::tavro_wstring& in_text, bool in_isQuoted);

    PSDataType GetDataType() const override;
    void AcceptVisitor(IParseTreeVisitor& in_visitor) override;
    // "PS_DT_IDENTIFIER: " and the text.
    Support::tavro_wstring GetLogString() const override;
    Support::AutoPtr<PSParseNode> Clone() const override;
    bool IsQuoted() const override;

private:
    bool m_isQuoted;
};

} // namespace SQLEngine
} // namespace Tavro
