#pragma once

#include "SQLEngine/ETree/Relational/ETTable.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class ETBookmarkSource;

// The scan of a driver table along the bookmarks a bookmark source delivers
// (the rows an index seek found, or a sorted, cached or intersected set of
// them): the first move binds the source to the table, and every move then
// goes to the row of the next bookmark that leads to a row. Forward only,
// next moves only.
class ETIndexedTable : public ETTable
{
public:
    // A null bookmark source raises the invalid-argument error.
    ETIndexedTable(Support::SharedPtr<DSIExtResultSet> in_table, Support::AutoPtr<ETBookmarkSource> in_source,
                   bool in_isOuterJoinExpr);
    ~ETIndexedTable() override;

    ET_DECLARE_NODE_OPERATIONS();
    size_t GetChildCount() const override { return 1; }
    // The bookmark source; another index raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override;

    // Unbinds and closes the bookmark source, then closes the table.
    void Close() override;
    // Only forward-only cursors; another raises the invalid-argument error.
    void Open(const Context& in_context) override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override { return false; }
    // Only next moves; another direction raises the invalid-argument error.
    bool DoMove(const ETMoveRequest& in_request) override;

    bool IsSourceBound() const { return m_isSourceBound; }

private:
    Support::AutoPtr<ETBookmarkSource> m_bookmarkSource;
    bool m_isSourceBound;
};

} // namespace SQLEngine
} // namespace Tavro
