#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Tavro {
namespace SQLEngine {

using AETableConstructorRow = AEUnaryExprT<AERelationalExpr, AEValueList>;

// One row of a VALUES list as a relation: its only child is the row (owned),
// whose entries are the relation's columns. Longer lists are unions of rows.
class AETableConstructor : public AETableConstructorRow
{
public:
    // A null row raises the invalid-argument error; a row of more entries
    // than a column count holds (65,535) SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED.
    explicit AETableConstructor(Support::AutoPtr<AEValueList> in_row);
    AETableConstructor(const AETableConstructor&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AETableConstructor, GetAsTableConstructor)

    uint16_t GetColumnCount() const override;
    // An index at or beyond the count raises the invalid-argument error.
    DSI::IColumn* GetColumn(uint16_t in_index) const override;
    // A row delivers every value; there is nothing to leave out.
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override;
};

} // namespace SQLEngine
} // namespace Tavro
