#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

// The rows of the operand without duplicates (SELECT DISTINCT); it has
// exactly its operand's columns.
class AEDistinct : public AEUnaryRelationalExpr
{
public:
    // A null operand raises the invalid-argument error.
    explicit AEDistinct(Support::AutoPtr<AERelationalExpr> in_operand) : AEUnaryRelationalExpr(std::move(in_operand)) {}
    AEDistinct(const AEDistinct&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEDistinct, GetAsDistinct)

    // The operand's; without an operand AEInvalidAetException.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t in_index) const override;
};

} // namespace SQLEngine
} // namespace Tavro
