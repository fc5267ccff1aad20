#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// An interval literal: its kind (11 to 23), its value text and the
// precisions written with it.
class PSIntervalLiteralParseNode : public PSParseNode
{
public:
    PSIntervalLiteralParseNode(PSLiteralType in_type, const Support::tavro_wstring& in_text,
                               uint32_t in_leadingPrecision, uint32_t in_fractionalPrecision);

    PSDataType GetDataType() const override;
    void AcceptVisitor(IParseTreeVisitor& in_visitor) override;
    PSLiteralType GetLiteralType() const override;
    // "PS_DT_INTERVAL_LITERAL: ", the text, "; " and the kind's name, such as
    // "Year Interval" (nothing for a kind outside 11 to 23).
    Support::tavro_wstring GetLogString() const override;
    Support::AutoPtr<PSParseNode> Clone() const override;

    uint32_t GetLeadingFieldPrecision() const { return m_leadingPrecision; }
    uint32_t GetFractionalSecondsPrecision() const { return m_fractionalPrecision; }

private:
    PSLiteralType m_type;
    uint32_t m_leadingPrecision;
    uint32_t m_fractionalPrecision;
};

} // namespace SQLEngine
} // namespace Tavro
