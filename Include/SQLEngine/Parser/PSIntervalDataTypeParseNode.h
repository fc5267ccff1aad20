#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// An interval data type with its precisions. Its text is the type as SQL
// writes it, INTERVAL DAY(2) TO SECOND(6); the plain text leaves the
// precisions out, INTERVAL DAY TO SECOND.
class PSIntervalDataTypeParseNode : public PSParseNode
{
public:
    // A type above 12 ends the process: the grammar never makes one.
    PSIntervalDataTypeParseNode(PSIntervalDataType in_type, uint32_t in_leadingPrecision,
                                uint32_t in_fractionalPrecision);
    PSIntervalDataTypeParseNode(const PSIntervalDataTypeParseNode& in_other);

    PSDataType GetDataType() const override;
    void AcceptVisitor(IParseTreeVisitor& in_visitor) override;
    PSIntervalDataType GetIntervalDataType() const override;
    // "PS_DT_INTERVAL_DATATYPE: ", the text and "; ".
    Support::tavro_wstring GetLogString() const override;
    Support::AutoPtr<PSParseNode> Clone() const override;

    uint32_t GetLeadingFieldPrecision() const { return m_leadingPrecision; }
    uint32_t GetFractionalSecondsPrecision() const { return m_fractionalPrecision; }

    // The ODBC type code (SQL_INTERVAL_YEAR, 101, and so on).
    int16_t GetSqlType() const;

    const Support::tavro_wstring& GetPlainTypeString() const { return m_plainTypeString; }

private:
    // Builds both texts from the type and the precisions.
    void UpdateString();

    PSIntervalDataType m_type;
    uint32_t m_leadingPrecision;
    uint32_t m_fractionalPrecision;
    Support::tavro_wstring m_plainTypeString;
};

} // namespace SQLEngine
} // namespace Tavro
