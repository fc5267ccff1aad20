#pragma once

#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class DSIExtIndex;
class DSIExtSeekCondition;
class ETSeekConditionGenerator;

// The read of a table through one of its driver indexes: before each pass
// the seek condition is made from the current outer values and the index is
// sought with it, or only rewound when the condition did not change; a
// condition that can match nothing reaches no driver call. Each move steps
// to the next matching index entry. Used as a relation when the index holds
// every column needed, or by the index bookmark source, which turns each
// entry into the bookmark of its table row. Forward only, next moves only.
class ETIndex : public ETUpdatableRelationalExpr
{
public:
    // Without a generator the whole index is read. A missing table or index
    // is an internal assertion.
    ETIndex(Support::SharedPtr<DSIExtResultSet> in_table, Support::AutoPtr<DSIExtIndex> in_index,
            Support::AutoPtr<ETSeekConditionGenerator> in_generator, bool in_isOuterJoinExpr);
    ~ETIndex() override;

    ET_DECLARE_NODE_OPERATIONS();
    // The generator, when there is one.
    size_t GetChildCount() const override;
    ETNode* GetChild(size_t in_index) override;

    // Rewinds for a new pass, seeking anew when the condition changed;
    // whether the entries of the pass may differ from the previous pass's.
    bool SeekAndReset();
    // Steps to the next matching entry (seeking first on the first call of
    // a pass); tells the listeners on every call. Whether an entry is current.
    bool MoveToNextRow();
    // The index column that holds the table column; a column the index does
    // not hold is an internal assertion.
    uint16_t GetMappedColumnIndex(uint16_t in_column) const;
    DSIExtIndex& GetIndex() const;

    void Close() override;
    bool IsOpen() override { return m_isOpen; }
    void Reset() override;
    // Only forward-only cursors; another raises the invalid-argument error.
    void Open(const Context& in_context) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    DSI::IColumns* GetColumns() override;
    uint16_t GetColumnCount() override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override { return false; }
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t) override { return false; }
    // Only next moves; another direction raises the invalid-argument error.
    bool DoMove(const ETMoveRequest& in_request) override;

    // The invalid-operation error: rows are not appended through an index.
    void AppendRow() override;
    void DeleteRow() override;
    Support::AutoPtr<DSI::IResult> OnFinishDMLBatch() override;
    void OnFinishRowUpdate() override;
    void OnStartDMLBatch(DSIExtResultSet::DMLType in_type, uint64_t in_rowCount,
                         const std::vector<uint16_t>& in_requestedColumns) override;
    void OnStartRowUpdate() override;
    bool WriteData(uint16_t in_column, Support::SqlData* in_sqlData, int64_t in_offset, bool in_isDefault) override;

    // Entries have no bookmarks of their own: GetBookmark and GotoBookmark
    // raise the invalid-operation error naming themselves.
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

private:
    // Seeks with the generated condition, rewinds for an unchanged one, or
    // marks the pass empty; whether the entries may differ.
    bool Seek();
    void SeekIndex(const DSIExtSeekCondition* in_condition);

    Support::SharedPtr<DSIExtResultSet> m_table;
    Support::AutoPtr<DSIExtIndex> m_index;
    Support::AutoPtr<ETSeekConditionGenerator> m_seekConditionGenerator;
    // Per table column, the index column holding it, or
    // SE_INVALID_COLUMN_NUMBER.
    std::vector<uint16_t> m_columnMap;
    bool m_isOpen;
    bool m_isSought;
    bool m_isOuterJoinExpr;
    bool m_hasRow;
    bool m_isEmptyRange;
};

} // namespace SQLEngine
} // namespace Tavro
