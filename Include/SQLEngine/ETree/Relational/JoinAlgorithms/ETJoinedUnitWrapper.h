#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class IJoinUnit;

// A join unit seen as a relation: the columns are the relation's, the
// values the unit's current row. It neither opens nor moves anything; what
// it cannot answer raises the invalid-operation error.
class ETJoinedUnitWrapper : public ETRelationalExpr
{
public:
    explicit ETJoinedUnitWrapper(ETRelationalExpr* in_relation);
    ~ETJoinedUnitWrapper() override;

    void SetJoinUnit(IJoinUnit* in_joinUnit) { m_joinUnit = in_joinUnit; }

    void AcceptVisitor(ETNodeVisitor* in_visitor) override;
    ETNodeType GetNodeType() const override { return m_relation->GetNodeType(); }
    Support::tavro_wstring GetLogString() const override;
    size_t GetChildCount() const override { return 0; }
    ETNode* GetChild(size_t in_index) override;

    void Open(const Context&) override {}
    void Reset() override {}
    void Close() override {}
    bool IsOpen() override { return true; }
    bool DoMove(const ETMoveRequest& in_request) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    uint16_t GetColumnCount() override { return m_relation->GetColumnCount(); }
    DSI::IColumn* GetColumn(uint16_t in_column) override { return m_relation->GetColumn(in_column); }
    DSI::IColumns* GetColumns() override { return m_relation->GetColumns(); }
    bool GetDataNeeded(uint16_t in_column) override { return m_relation->GetDataNeeded(in_column); }
    bool GetRowCount(uint64_t&) override { return false; }
    bool IsOffsetSupported() override { return false; }
    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

private:
    ETRelationalExpr* m_relation;
    IJoinUnit* m_joinUnit;
};

} // namespace SQLEngine
} // namespace Tavro
