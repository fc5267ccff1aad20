#pragma once

#include "SQLEngine/ETree/Relational/ETBinaryRelationalExpr.h"
#include "SQLEngine/ETree/Value/ETValueList.h"

namespace Tavro {
namespace SQLEngine {

class AEValueList;

// The select list: each output column is an expression of the list,
// evaluated on the input's current row. The algebraic select list describes
// the columns.
class ETProject : public ETBinaryLeftRelationalExpr<ETValueList>
{
public:
    // Null operands, or a null algebraic list, raise the invalid-argument
    // error. The algebraic list is not owned.
    ETProject(Support::AutoPtr<ETRelationalExpr> in_input, Support::AutoPtr<ETValueList> in_projectList,
              AEValueList* in_aeProjectList);
    ~ETProject() override;

    ET_DECLARE_NODE_OPERATIONS();

    // The list first, then the input with the caller's context.
    void Open(const Context& in_context) override;
    void Close() override;
    void Reset() override;
    bool IsOpen() override;
    bool DoMove(const ETMoveRequest& in_request) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    uint16_t GetColumnCount() override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    // The columns are computed: each is needed.
    bool GetDataNeeded(uint16_t in_column) override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override;

    ETValueList* GetProjectList() const { return GetRightOperand(); }

private:
    AEValueList* m_aeProjectList;
};

} // namespace SQLEngine
} // namespace Tavro
