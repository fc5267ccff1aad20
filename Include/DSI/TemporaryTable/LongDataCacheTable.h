#pragma once

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IBookmarkable.h"
#include "DSI/TemporaryTable/LongDataCache.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <map>

namespace Tavro {
namespace DSI {

// The long-data columns of a described table: copies of them, and the cache
// column of each described column.
struct LongDataCacheInfo
{
    Support::AutoPtr<DSIResultSetColumns> m_columns;
    std::map<uint16_t, uint16_t> m_columnMap;
};

// A temporary table of keys into a long-data cache: one row per row of the
// described table, one column per long column of it, reached through 8-byte
// bookmarks (its row numbers in host byte order). The source of the values
// is left to derived tables.
class LongDataCacheTable : public TemporaryTable, public IBookmarkable, public LongDataCache
{
public:
    // The cache columns of the long-data columns of in_columns, and of its
    // wide text with in_splitsWideText (RowProperties::GetKeptLongBytes).
    static Support::AutoPtr<LongDataCacheInfo> Prepare(IColumns* in_columns, bool in_splitsWideText = false);

    // in_tableInfo is normally built over the cache columns of in_cacheInfo.
    LongDataCacheTable(const IMemoryContext& in_memoryContext,
                       Support::AutoPtr<LongDataCacheInfo> in_cacheInfo,
                       Support::AutoPtr<TemporaryTableInfo> in_tableInfo,
                       size_t in_hintBlockSize,
                       Support::AutoPtr<ISwapAssistant> in_swapAssistant,
                       bool in_useCompression);

    ~LongDataCacheTable() override;

    using LongDataCache::WriteData;
    using TemporaryTable::WriteData;

    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

    // The cache column of a described column; an invalid-argument error for
    // one that is not cached.
    uint16_t GetMappedColumn(uint16_t in_column) const;

    // A piece of the long value of the described column in the current row.
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;

    // Caches the whole value of the source column and stores its key in the
    // current row's cache column of in_column.
    void WriteAllData(uint16_t in_column, uint16_t in_sourceColumn, Support::SqlData* in_sqlData);

private:
    Support::AutoPtr<LongDataCacheInfo> m_cacheInfo;
};

} // namespace DSI
} // namespace Tavro
