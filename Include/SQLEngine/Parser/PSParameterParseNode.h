#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// A dynamic parameter, "?". A default parameter has the index 65535.
class PSParameterParseNode : public PSParseNode
{
public:
    PSParameterParseNode(uint16_t in_index, bool in_isDefault);

    PSDataType GetDataType() const override;
    void AcceptVisitor(IParseTreeVisitor& in_visitor) override;
    // "PS_DT_PARAMETER: " and the index in decimal.
    Support::tavro_wstring GetLogString() const override;
    const Support::tavro_wstring& ToString() const override;
    Support::AutoPtr<PSParseNode> Clone() const override;

    virtual uint16_t GetIndex() const;
    virtual bool IsDefaultValue() const;

private:
    uint16_t m_index;
    bool m_isDefault;
};

} // namespace SQLEngine
} // namespace Tavro
