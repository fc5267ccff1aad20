#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
} // namespace DSI
namespace Support {
class IWarningListener;
} // namespace Support

namespace SQLEngine {

class ETValueList;

// A relation with computed columns after its own (a hash join's key
// expressions): added column k is value k of the list over the operand's
// current row. Neither the operand nor the list is owned; tree walkers do
// not descend into it.
class ETAddColRelation : public ETRelationalExpr
{
public:
    ETAddColRelation(ETRelationalExpr* in_operand, ETValueList* in_values, Support::AutoPtr<DSI::IColumns> in_addedColumns,
                     Support::IWarningListener* in_warningListener);
    ~ETAddColRelation() override;

    // The operand's node type; visiting raises the invalid-operation error.
    void AcceptVisitor(ETNodeVisitor* in_visitor) override;
    ETNodeType GetNodeType() const override;
    Support::tavro_wstring GetLogString() const override;
    size_t GetChildCount() const override { return 0; }
    // 0 the operand, 1 the value list.
    ETNode* GetChild(size_t in_index) override;

    // The operand with the context, then the list; a list that fails to
    // open closes the operand again.
    void Open(const Context& in_context) override;
    void Reset() override;
    void Close() override;
    bool IsOpen() override;
    bool DoMove(const ETMoveRequest& in_request) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    uint16_t GetColumnCount() override { return m_colCount; }
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    DSI::IColumns* GetColumns() override;
    // Added columns are always needed.
    bool GetDataNeeded(uint16_t in_column) override;
    bool GetRowCount(uint64_t& out_rowCount) override { return m_operand->GetRowCount(out_rowCount); }
    bool IsOffsetSupported() override { return m_operand->IsOffsetSupported(); }
    uint32_t GetBookmarkSize() override { return m_operand->GetBookmarkSize(); }
    void GetBookmark(unsigned char* out_bookmark) override { m_operand->GetBookmark(out_bookmark); }
    bool GotoBookmark(const unsigned char* in_bookmark) override { return m_operand->GotoBookmark(in_bookmark); }

private:
    ETRelationalExpr* m_operand;
    ETValueList* m_valueList;
    Support::AutoPtr<DSI::IColumns> m_addedColumns;
    const uint16_t m_colCount;
    Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
};

} // namespace SQLEngine
} // namespace Tavro
