#pragma once

#include "SQLEngine/DSIExtColumnCondition.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Tavro {
namespace DSI {
class IColumn;
} // namespace DSI

namespace SQLEngine {

class DSIExtIndexColumn;
class IUseableIndexMetadata;

// The description of one index of a driver table, as the table lists it.
class IIndexMetadata
{
public:
    virtual ~IIndexMetadata() = default;

    // The index as the engine seeks it; null when the engine may not use it.
    virtual const IUseableIndexMetadata* GetUseableIndexMetadata() const = 0;
    // Its key columns in key order.
    virtual const std::vector<DSIExtIndexColumn*>& GetIndexColumns() const = 0;
    virtual const Support::tavro_wstring& GetName() const = 0;
    virtual int16_t GetType() const = 0;
    virtual bool IsPrimaryKey() const = 0;
    virtual bool IsUnique() const = 0;
    // Whether the engine may seek it.
    virtual bool IsUseable() const { return nullptr != GetUseableIndexMetadata(); }
};

// The indexes of a driver table.
class IIndexMetadataList
{
public:
    virtual ~IIndexMetadataList() = default;

    virtual const IIndexMetadata* GetIndexMetadata(unsigned long in_position) const = 0;
    // Null when no index has the name.
    virtual const IIndexMetadata* GetIndexMetadata(const Support::tavro_wstring& in_name) const = 0;
    virtual unsigned long GetIndexCount() const = 0;
};

// The index the engine seeks with: its key columns and what a seek on it may
// ask. Plain queries without side effects.
class IUseableIndexMetadata
{
public:
    virtual ~IUseableIndexMetadata() = default;

    // The key columns in key order; each column's metadata is the key type.
    virtual const std::vector<DSI::IColumn*>& GetIndexColumns() const = 0;
    // Whether a seek may constrain only the leading key columns.
    virtual bool CanSeekOnKeyPrefix() const = 0;
    // Whether the key column at the 0-based position takes the condition.
    virtual bool SupportsColumnCondition(DSIExtColumnConditionType in_type, uint16_t in_keyColumn) const = 0;
    // The table columns an index entry holds, each with its column in the
    // entry; none for an index read only for its table bookmarks.
    virtual const std::map<uint16_t, uint16_t>& GetColumnMap() const;
    // Whether entries of equal keys are kept in the order of their table
    // bookmarks, so that the bookmarks of one seek come sorted.
    virtual bool IsInBookmarkOrder() const { return false; }
    // The table columns an entry holds: the keys of the column map.
    virtual std::set<uint16_t> GetIncludedColumns() const;
    // Whether an IS NULL seek is possible on the key column at the 0-based
    // position.
    virtual bool CanSeekNull(uint16_t in_keyColumn) const
    {
        static_cast<void>(in_keyColumn);
        return false;
    }
    // Whether the entries yield bookmarks of table rows, so that the table
    // may be read by them; known before the index is opened.
    virtual bool CanProduceTableBookmarks() const { return false; }
    // The use of the index for a target of each DML kind: 0 is unusable (for
    // UPSERT 1 is unusable too); the bit of value 2 allows it as a further,
    // bookmark-combined index and when an updated column is a key.
    virtual uint32_t GetUpdateSupport() const { return 0; }
    virtual uint32_t GetUpsertSupport() const { return 0; }
    virtual uint32_t GetDeleteSupport() const { return 0; }
    // Whether the bookmarks must be collected before any row is updated.
    virtual bool MustCacheBookmarksForUpdate() const { return false; }
};

} // namespace SQLEngine
} // namespace Tavro
