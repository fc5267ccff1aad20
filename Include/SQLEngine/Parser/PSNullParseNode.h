#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Tavro {
namespace SQLEngine {

// An optional element that was left out, so that the positions of the
// others stay fixed. Its text is "NULL", its log string "PS_DT_NULL".
class PSNullParseNode : public PSParseNode
{
public:
    PSNullParseNode();

    PSDataType GetDataType() const override;
    void AcceptVisitor(IParseTreeVisitor& in_visitor) override;
    Support::tavro_wstring GetLogString() const override;
    const Support::tavro_wstring& ToString() const override;
    Support::AutoPtr<PSParseNode> Clone() const override;
};

} // namespace SQLEngine
} // namespace Tavro
