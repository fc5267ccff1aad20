#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Parser/PSTypes.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// An interval constant: its kind (PS_LT_INTERVAL_YEAR to
// PS_LT_INTERVAL_SECOND) gives its SQL type, the precisions given its leading
// and fractional seconds precision. The text is kept as written, not read.
class AEIntervalLiteral : public AETerminalExprT<AEValueExpr>
{
public:
    AEIntervalLiteral(PSLiteralType in_literalType, const Support::tavro_wstring& in_value,
                      uint32_t in_leadingPrecision, uint32_t in_fractionalPrecision);
    AEIntervalLiteral(const AEIntervalLiteral&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AEIntervalLiteral, GetAsIntervalLiteral)

    // Same kind and the same text, whatever the precisions.
    bool IsEqual(const AENode* in_another) const override;
    bool IsEqualComprehensive(const AEIntervalLiteral* in_another) const;
    uint32_t GetColumnSize() override;

    PSLiteralType GetLiteralType() const { return m_literalType; }
    const Support::tavro_wstring& GetLiteralValue() const { return m_value; }

protected:
    // Takes no part in collation coercion.
    void InitializeColumnMetadata(DSI::DSIColumnMetadata& io_columnMetadata) override;

private:
    PSLiteralType m_literalType;
    Support::tavro_wstring m_value;
};

} // namespace SQLEngine
} // namespace Tavro
