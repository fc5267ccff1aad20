#pragma once

#include "DSI/IColumns.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

// The rows of INSERT ... VALUES: the target columns and one value list per
// row (the children, in order), each of one value per target column.
class AEInsertionTable : public AERelationalExpr
{
public:
    // Moves the rows out of io_rows in order; a row of another length than
    // the target columns raises SE_ERR_INVALID_NUM_INSERT_VALUES (the column
    // count, the row's count), the rows after it staying with the caller.
    AEInsertionTable(Support::AutoPtr<DSI::IColumns> in_targetColumns, Support::AutoVector<AEValueList>& io_rows);
    // Owns copies of the target columns, so that it outlives its source.
    AEInsertionTable(const AEInsertionTable& in_other);
    ~AEInsertionTable() override;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEInsertionTable, GetAsInsertionTable)

    uint16_t GetColumnCount() const override;
    // The index must be below the column count (asserted).
    DSI::IColumn* GetColumn(uint16_t in_index) const override;
    size_t GetChildCount() const override { return m_rows.size(); }
    // The index must be below the row count (asserted).
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;
    void SetDataNeeded(uint16_t, bool) override {}

private:
    Support::AutoPtr<DSI::IColumns> m_targetColumns;
    Support::AutoVector<AEValueList> m_rows;
};

} // namespace SQLEngine
} // namespace Tavro
