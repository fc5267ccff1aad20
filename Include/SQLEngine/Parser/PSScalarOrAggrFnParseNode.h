#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Tavro {
namespace SQLEngine {

// The name of a scalar or aggregate function.
class PSScalarOrAggrFnParseNode : public PSParseNode
{
public:
    explicit PSScalarOrAggrFnParseNode(const Support::tavro_wstring& in_name);

    PSDataType GetDataType() const override;
    void AcceptVisitor(IParseTreeVisitor& in_visitor) override;
    // "PS_DT_SCALARORAGGRFN: " and the name.
    Support::tavro_wstring GetLogString() const override;
    // The name.
    const Support::tavro_wstring& ToString() const override;
    Support::AutoPtr<PSParseNode> Clone() const override;

private:
    // Kept apart from the base text, which stays empty.
    Support::tavro_wstring m_name;
};

} // namespace SQLEngine
} // namespace Tavro
