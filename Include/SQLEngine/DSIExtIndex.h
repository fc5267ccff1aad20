#pragma once

#include "SQLEngine/DSIExtResultSet.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace DSI {
class IResult;
} // namespace DSI

namespace SQLEngine {

class DSIExtSeekCondition;
class IBookmarkComparator;
class IUseableIndexMetadata;

// An open index of a driver table, which the engine positions with seek
// conditions and from which it reads the bookmark of the table row under the
// index's cursor. The driver's index keeps that bookmark current as it moves.
class DSIExtIndex
{
public:
    virtual ~DSIExtIndex();

    DSIExtIndex(const DSIExtIndex&) = delete;
    DSIExtIndex& operator=(const DSIExtIndex&) = delete;

    // The invalid-operation error while the index is on no entry.
    const unsigned char* GetTableBookmark() const;

    // Before the first seek of a pass over the index.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // The description the index was opened with.
    virtual const IUseableIndexMetadata& GetIndexMetadata() const = 0;
    virtual void DeleteRow() = 0;
    // The next entry satisfying the current seek; false at the end.
    virtual bool MoveToNextRow() = 0;
    virtual void OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& io_result) = 0;
    virtual void OnFinishRowUpdate() = 0;
    virtual void OnStartDMLBatch(DSIExtResultSet::DMLType in_type, uint64_t in_rowCount,
                                 const std::vector<uint16_t>& in_columns) = 0;
    virtual void OnStartRowUpdate() = 0;
    virtual bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) = 0;
    virtual bool WriteData(uint16_t in_column, Support::SqlData* in_value, int64_t in_offset, bool in_isDefault) = 0;
    // Back to the start of the current seek.
    virtual void ResetSeek() = 0;
    // Null takes all entries in index order.
    virtual void Seek(const DSIExtSeekCondition* in_condition) = 0;

    // The comparator of the table's bookmarks (not owned); none for an index
    // that hands out no table bookmarks.
    virtual const IBookmarkComparator* GetBookmarkComparator() const { return nullptr; }
    // Whether the index hands out table bookmarks, so that the engine may
    // read the table by them.
    virtual bool CanReturnBookmarks() const { return false; }
    // Whether the entries of a seek come in the bookmark comparator's order.
    virtual bool IsInBookmarkOrder() const { return false; }
    // Whether the engine may sort the bookmarks the seeks hand out before it
    // reads the table by them.
    virtual bool CanSortBookmarks() const { return false; }

protected:
    DSIExtIndex() : m_tableBookmark(nullptr) {}

    const unsigned char* m_tableBookmark;
};

} // namespace SQLEngine
} // namespace Tavro
