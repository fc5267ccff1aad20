#include "SQLEngine/ETSortedBookmarkSource.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETMergeSort.h"
#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/IBookmarkComparator.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

// Runs merged at a time.
const unsigned long MAX_FAN_IN = 256;

// Bookmarks sorted as one array at most: a single std::sort runs without
// cancel checks, so longer inputs go to the merge sort, which checks at every
// row.
const uint64_t MAX_ARRAY_SORT_ROWS = uint64_t{1} << 22;

const char* const STATISTICS_FORMAT = "Block count %llu, Owned block count %llu, Min block count %zu";

Support::ILogger* DriverLog()
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDSIDriver();
    return nullptr == driver ? nullptr : driver->GetDriverLog();
}

const ETBookmarkSource* Unsorted(const ETBookmarkSource* in_source)
{
    TAVRO_ASSERT(in_source);
    TAVRO_ASSERT(!in_source->IsSorted());
    return in_source;
}

// The bytes of an array of bookmark values booked in the memory budget under
// a token of their own, given back at the end of the scope.
class ArrayCharge
{
public:
    ArrayCharge(const DSI::IMemoryContext& in_context, uint64_t in_size)
        : m_token(DSI::MemoryManager::GetInstance()->GetUniqueMemoryToken()),
          m_isGranted(DSI::MemoryManager::GetInstance()->AllocateUnreservedBlock(in_context, m_token, in_size))
    {
    }
    ~ArrayCharge() { DSI::MemoryManager::GetInstance()->ReleaseMemoryToken(m_token); }

    ArrayCharge(const ArrayCharge&) = delete;
    ArrayCharge& operator=(const ArrayCharge&) = delete;

    bool IsGranted() const { return m_isGranted; }

private:
    const void* const m_token;
    const bool m_isGranted;
};

// Every bookmark of the store, as integers of T, sorted and written back in
// place of the store's rows.
template <typename T>
void SortAsIntegers(DSI::SwapManager& io_store, uint16_t in_column, const std::atomic<bool>& in_isCanceled)
{
    const uint64_t rowCount = io_store.GetRowCount();
    std::vector<T> values(rowCount);
    DSI::RowBlock* block = nullptr;
    for (uint64_t row = 0; row < rowCount; ++row)
    {
        io_store.MoveToRow(block, row, true);
        uint32_t length = 0;
        std::memcpy(&values[row], block->GetCellBuffer(length, in_column, row), sizeof(T));
    }
    if (nullptr != block)
    {
        io_store.MarkFinishRetrieving(block);
    }
    CheckAndThrowIfCanceled(in_isCanceled);
    std::sort(values.begin(), values.end());
    CheckAndThrowIfCanceled(in_isCanceled);
    // The same number of rows goes back into the blocks just emptied.
    io_store.Reset();
    for (const T& value : values)
    {
        io_store.AppendRow()->WriteData(in_column, &value, sizeof(T));
    }
    io_store.MarkFinishAppending();
}

template <typename Signed, typename Unsigned>
void SortAsIntegers(bool in_isSigned, DSI::SwapManager& io_store, uint16_t in_column,
                    const std::atomic<bool>& in_isCanceled)
{
    if (in_isSigned)
    {
        SortAsIntegers<Signed>(io_store, in_column, in_isCanceled);
    }
    else
    {
        SortAsIntegers<Unsigned>(io_store, in_column, in_isCanceled);
    }
}

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETSortedBookmarkSource, ET_NT_BMS_SORTED, VisitSortedBookmarkSource)

ETSortedBookmarkSource::ETSortedBookmarkSource(const DSIExtExecutorContext& in_context,
                                               Support::AutoPtr<ETBookmarkSource> in_source, bool in_compress)
    : ETCachedBookmarkSource(in_context, std::move(in_source), in_compress),
      m_context(in_context),
      m_keySet(GetBookmarkComparator(), m_bookmarkColumn)
{
    Unsorted(m_uncachedBookmarkSource.Get());
}

ETSortedBookmarkSource::~ETSortedBookmarkSource() = default;

void ETSortedBookmarkSource::Open()
{
    ETCachedBookmarkSource::Open();
    Sort();
}

bool ETSortedBookmarkSource::Reset()
{
    if (!ETCachedBookmarkSource::Reset())
    {
        return false;
    }
    Sort();
    return true;
}

void ETSortedBookmarkSource::LogStatistics() const
{
    try
    {
        const unsigned long long blocks = m_swapManager->GetBlockCount();
        const unsigned long long ownedBlocks = m_swapManager->GetOwnedBlockCount();
        const size_t minBlocks = m_swapManager->GetMinBlockCount();
        TAVRO_TRACE(3, STATISTICS_FORMAT, blocks, ownedBlocks, minBlocks);
        Support::ILogger* log = DriverLog();
        if ((nullptr != log) && (log->GetLogLevel() > Support::LOG_INFO))
        {
            log->LogDebug("Tavro", "ETSortedBookmarkSource", "Sort", STATISTICS_FORMAT, blocks, ownedBlocks, minBlocks);
        }
    }
    catch (...)
    {
        // The statistics are a diagnostic: a failing log must not fail the sort.
        TAVRO_TRACE(1, "ETSortedBookmarkSource::Sort: the block statistics could not be logged");
    }
}

bool ETSortedBookmarkSource::SortInArray(const std::atomic<bool>& in_isCanceled)
{
    // Only bookmarks that are plain integers, all of them in memory, fewer
    // than the cap, and an array of them within the budget.
    const IBookmarkComparator& comparator = *GetBookmarkComparator();
    const IBookmarkComparator::BookmarkOrder order = comparator.GetBookmarkOrder();
    const bool isSigned = (IBookmarkComparator::BO_SIGNED_INTEGER == order);
    if ((!isSigned && (IBookmarkComparator::BO_UNSIGNED_INTEGER != order)) || m_swapManager->HasSwapDevice() ||
        (m_swapManager->GetRowCount() > MAX_ARRAY_SORT_ROWS))
    {
        return false;
    }
    const uint16_t size = comparator.GetBookmarkSize();
    if ((1 != size) && (2 != size) && (4 != size) && (8 != size))
    {
        return false;
    }
    const ArrayCharge charge(*m_context.GetMemoryContext(), m_swapManager->GetRowCount() * size);
    if (!charge.IsGranted())
    {
        return false;
    }
    switch (size)
    {
    case 1:
        SortAsIntegers<int8_t, uint8_t>(isSigned, *m_swapManager, m_bookmarkColumn, in_isCanceled);
        break;
    case 2:
        SortAsIntegers<int16_t, uint16_t>(isSigned, *m_swapManager, m_bookmarkColumn, in_isCanceled);
        break;
    case 4:
        SortAsIntegers<int32_t, uint32_t>(isSigned, *m_swapManager, m_bookmarkColumn, in_isCanceled);
        break;
    default:
        SortAsIntegers<int64_t, uint64_t>(isSigned, *m_swapManager, m_bookmarkColumn, in_isCanceled);
        break;
    }
    return true;
}

void ETSortedBookmarkSource::Sort()
{
    const std::atomic<bool>& isCanceled = m_context.IsCanceled();
    // The sort may replace the store: no block of the old one stays pinned.
    ReleaseBlock();
    LogStatistics();
    CheckAndThrowIfCanceled(isCanceled);
    if (!SortInArray(isCanceled))
    {
        ETRowComparator comparator(m_keySet);
        ETMergeSort mergeSort(MAX_FAN_IN, comparator);
        mergeSort.Sort(m_swapManager, isCanceled);
    }
    // A cancel that stopped the merge between passes is not a sorted cache.
    CheckAndThrowIfCanceled(isCanceled);
}

} // namespace SQLEngine
} // namespace Tavro
