#pragma once

#include "SQLEngine/DSIExtIndexMetadataList.h"
#include "SQLEngine/DSIExtResultSet.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The base a driver's table derives from: forward-only movement, the
// columns the engine wants, an index list and movement along a bookmark
// source, over a few operations the derived class supplies.
namespace Impl {
// Only forward-only cursors are taken; another type raises
// "CursorTypeNotSupported" with its number.
void CheckForwardOnly(DSI::DSICursorType in_cursorType);
} // namespace Impl

class DSIExtSimpleResultSet : public DSIExtResultSet
{
public:
    DSIExtSimpleResultSet();
    ~DSIExtSimpleResultSet() override;

    // Back before the first row, the bookmark source forgotten; then
    // DoCloseCursor.
    void CloseCursor() override;
    // The flags grow on demand.
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;
    void MarkCell(uint16_t in_column) override;
    // Forward only; another type raises "CursorTypeNotSupported".
    void SetCursorType(DSI::DSICursorType in_cursorType) override;
    // Next only ("ResultSetTraverseDirNotSupported" otherwise), the offset
    // ignored. The current row advances also when no row follows.
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;
    const IIndexMetadataList& GetIndexes() const override;
    // The invalid-operation error: a table with indexes overrides it.
    Support::AutoPtr<DSIExtIndex> OpenIndex(const IUseableIndexMetadata* in_index, bool in_forUpdate,
                                            bool in_isCovering) override;
    // Back before the first row, through the bookmark source when one is set.
    void Reset() override;
    // Null clears; a source on a table without bookmarks raises the
    // invalid-operation error. Not owned.
    void SetBookmarkSource(DSIExtBookmarkSource* in_source) override;

protected:
    virtual void DoCloseCursor() = 0;
    virtual void MoveToBeforeFirstRow() = 0;
    virtual bool MoveToNextRow() = 0;

    // Takes an index of the table (never null) into its list.
    void AddIndex(Support::AutoPtr<IIndexMetadata> in_index);
    // Whether moves follow a bookmark source: a derived table's own bulk
    // fetch, which would pass it by, must refuse then.
    bool HasBookmarkSource() const { return nullptr != m_bookmarkSource; }

    // Counted from 0; -1 before the first row. Kept for derived classes.
    int64_t m_currentRow;

private:
    std::vector<uint8_t> m_dataNeeded;
    DSIExtIndexMetadataList m_indexes;
    DSIExtBookmarkSource* m_bookmarkSource;
};

} // namespace SQLEngine
} // namespace Tavro
