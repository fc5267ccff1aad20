// The table of keys into the long-data cache, one row per described row.
#include "DSI/TemporaryTable/LongDataCacheTable.h"

#include "DSI/DSIColumn.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>

namespace Tavro {
namespace DSI {

namespace {

// Pairs a row table with a long-data cache: each long cell of the table holds a key, and the cache
// holds the bytes behind it. Prepare selects the long columns and numbers them anew, and
// GetMappedColumn translates a source column number into that numbering. Writing stores the value
// first and its key second; reading fetches the key from the current row and then the bytes from
// the cache. Bookmarks are plain row numbers of this size.
const uint32_t BOOKMARK_SIZE = sizeof(uint64_t);

} // namespace

Support::AutoPtr<LongDataCacheInfo> LongDataCacheTable::Prepare(IColumns* in_columns, bool in_splitsWideText)
{
    TAVRO_ASSERT(nullptr != in_columns);
    Support::AutoPtr<LongDataCacheInfo> info(new LongDataCacheInfo());
    info->m_columns.Attach(new DSIResultSetColumns(true));
    uint16_t next = 0;
    const uint16_t count = in_columns->GetColumnCount();
    for (uint16_t column = 0; column < count; ++column)
    {
        IColumn* source = in_columns->GetColumn(column);
        // Columns with no kept long bytes get no key column. If only columns 1 and 3 of four are
        // kept, the map holds 1 to 0 and 3 to 1. The size limit is the one the constructor passes
        // on to TemporaryTable.
        if (0 == RowProperties::GetKeptLongBytes(source, GetMaxCachedLOBSize(), in_splitsWideText))
        {
            continue;
        }
        info->m_columns->AddColumn(Support::AutoPtr<IColumn>(RowProperties::CopyIColumn(source).Detach()));
        info->m_columnMap[column] = next++;
    }
    return info;
}

LongDataCacheTable::LongDataCacheTable(const IMemoryContext& in_memoryContext,
                                       Support::AutoPtr<LongDataCacheInfo> in_cacheInfo,
                                       Support::AutoPtr<TemporaryTableInfo> in_tableInfo,
                                       size_t in_hintBlockSize,
                                       Support::AutoPtr<ISwapAssistant> in_swapAssistant,
                                       bool in_useCompression)
    : TemporaryTable(in_memoryContext,
                     std::move(in_tableInfo),
                     GetMaxCachedLOBSize(),
                     in_hintBlockSize,
                     1,
                     std::move(in_swapAssistant),
                     in_useCompression),
      m_cacheInfo(std::move(in_cacheInfo))
{
    TAVRO_ASSERT(!m_cacheInfo.IsNull());
}

LongDataCacheTable::~LongDataCacheTable() = default;

uint32_t LongDataCacheTable::GetBookmarkSize()
{
    return BOOKMARK_SIZE;
}

// The caller provides at least BOOKMARK_SIZE bytes, which need no alignment as the number is
// copied bytewise.
void LongDataCacheTable::GetBookmark(unsigned char* out_bookmark)
{
    const uint64_t row = GetCurrentRow();
    std::memcpy(out_bookmark, &row, BOOKMARK_SIZE);
}

bool LongDataCacheTable::GotoBookmark(const unsigned char* in_bookmark)
{
    uint64_t row = 0;
    std::memcpy(&row, in_bookmark, BOOKMARK_SIZE);
    // Beyond the signed range no row exists: the move then fails as one past the end.
    return Move(DSI_DIR_ABSOLUTE, row > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(row));
}

// Throws for a column that Prepare left out, rather than reading the key of some other column.
uint16_t LongDataCacheTable::GetMappedColumn(uint16_t in_column) const
{
    auto found = m_cacheInfo->m_columnMap.find(in_column);
    if (m_cacheInfo->m_columnMap.end() == found)
    {
        TAVROTHROW_INVALID_ARG();
    }
    return found->second;
}

// The table must stand on the wanted row. Offset and limit apply to the long value alone.
bool LongDataCacheTable::RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                      int64_t in_maxSize)
{
    TAVRO_ASSERT(nullptr != io_data);
    TAVRO_ASSERT(0 <= in_offset);
    Support::SqlData* key = GetKeyHolder();
    // The key is always read whole, from offset 0 and without limit.
    TemporaryTable::RetrieveData(GetMappedColumn(in_column), key, 0, -1);
    // Without a key in the cell there is no length or position to read by.
    if (key->IsNull())
    {
        TAVROTHROW_INVALID_OPR(L"LongDataCacheTable::RetrieveData");
    }
    return LongDataCache::RetrieveData(key, io_data, in_offset, in_maxSize);
}

void LongDataCacheTable::WriteAllData(uint16_t in_column, uint16_t in_sourceColumn, Support::SqlData* in_sqlData)
{
    TAVRO_ASSERT(nullptr != in_sqlData);
    // The value is copied first, so if that throws, no key to an incomplete value reaches the
    // table. The cache reuses its key object, so the key is stored before another value is
    // written.
    Support::SqlData* key = LongDataCache::WriteData(in_sourceColumn, in_sqlData);
    TemporaryTable::WriteData(GetMappedColumn(in_column), key, 0);
}

} // namespace DSI
} // namespace Tavro
