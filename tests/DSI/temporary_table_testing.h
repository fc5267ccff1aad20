// Temporary tables with a long-data source for tests: the cache table copies
// each long value from the value being written, as the engine's tables copy
// it from their source relation, and the table stores the row's bookmark
// (the value's cache key when the table has one long column).
#pragma once

#include "DSI/TemporaryTable/LongDataCacheTable.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "DSI/TemporaryTable/TemporaryTable.h"

#include "row_block_testing.h"
#include "swap_testing.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace FerrowTest {

// Serves a piece of the value as a long-data source does; true when the
// value continues beyond it.
inline bool ServePiece(const std::string& in_value, Tavro::Support::SqlData* io_data, int64_t in_offset,
                       int64_t in_maxSize, std::vector<size_t>& io_pieces)
{
    const size_t begin = std::min(static_cast<size_t>(in_offset), in_value.size());
    const size_t count = std::min(static_cast<size_t>(in_maxSize), in_value.size() - begin);
    io_data->SetNull(false);
    io_data->SetLength(static_cast<uint32_t>(count));
    if (0 < count)
    {
        std::memcpy(io_data->GetBuffer(), in_value.data() + begin, count);
    }
    io_pieces.push_back(count);
    return begin + count < in_value.size();
}

class ModelCacheTable : public Tavro::DSI::LongDataCacheTable
{
public:
    using LongDataCacheTable::LongDataCacheTable;

    bool RetrieveSourceDataToCache(uint16_t, Tavro::Support::SqlData* io_data, int64_t in_offset,
                                   int64_t in_maxSize) override
    {
        return ServePiece(m_value, io_data, in_offset, in_maxSize, m_pieces);
    }

    // The value the next WriteData copies, and the pieces copied so far.
    std::string m_value;
    std::vector<size_t> m_pieces;
};

class ModelTable : public Tavro::DSI::TemporaryTable
{
public:
    using TemporaryTable::TemporaryTable;

    bool Swapped() const { return m_swapManager->HasSwapDevice(); }

    ModelCacheTable& Cache() { return static_cast<ModelCacheTable&>(*m_info->m_longDataCacheTable); }

protected:
    void WriteDataToCacheFromSource(uint16_t in_column, uint16_t in_sourceColumn, Tavro::Support::SqlData* in_sqlData,
                                    uint64_t) override
    {
        ModelCacheTable& cache = Cache();
        cache.m_value.assign(static_cast<const char*>(in_sqlData->GetBuffer()), in_sqlData->GetLength());
        RowBlockTesting::BytesData scratch(in_sqlData->GetMetadata());
        if (m_info->m_keepsCacheKeyInRow)
        {
            WriteValueAndKeyToCache(in_sourceColumn, &scratch);
            return;
        }
        cache.WriteAllData(in_column, in_sourceColumn, &scratch);
        if (m_lastBookmarkedRow != static_cast<int64_t>(m_currentRow))
        {
            unsigned char bookmark[8];
            cache.GetBookmark(bookmark);
            m_currentBlock->WriteData(m_info->m_bookmarkColumnIndex, bookmark, sizeof bookmark);
            m_lastBookmarkedRow = static_cast<int64_t>(m_currentRow);
        }
    }
};

// Builds a model table over the columns, its long-data columns cached.
inline std::unique_ptr<ModelTable> MakeModelTable(const Tavro::DSI::IMemoryContext& in_context,
                                                  Tavro::DSI::IColumns* in_columns, bool in_compressed,
                                                  size_t in_blockSize, uint64_t in_cap)
{
    using namespace Tavro::DSI;
    using Tavro::Support::AutoPtr;
    AutoPtr<LongDataCacheInfo> cacheInfo = LongDataCacheTable::Prepare(in_columns);
    AutoPtr<TemporaryTableInfo> cacheTableInfo(new TemporaryTableInfo(cacheInfo->m_columns.Get()));
    AutoPtr<LongDataCacheTable> cache(new ModelCacheTable(in_context, std::move(cacheInfo), std::move(cacheTableInfo),
                                                          in_blockSize,
                                                          AutoPtr<ISwapAssistant>(new CappedSwapAssistant(in_cap)),
                                                          in_compressed));
    AutoPtr<TemporaryTableInfo> info(new TemporaryTableInfo(in_columns));
    info->UseLongDataCacheTable(std::move(cache));
    return std::unique_ptr<ModelTable>(new ModelTable(in_context, std::move(info),
                                                      TemporaryTable::GetMaxCachedLOBSize(), in_blockSize, 2,
                                                      AutoPtr<ISwapAssistant>(new CappedSwapAssistant(in_cap)),
                                                      in_compressed));
}

} // namespace FerrowTest
