#include "SQLEngine/ETSortedBookmarkSource.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETMergeSort.h"
#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// Runs merged at a time.
const unsigned long MAX_FAN_IN = 256;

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

void ETSortedBookmarkSource::Sort()
{
    const std::atomic<bool>& isCanceled = m_context.IsCanceled();
    // The sort may replace the store: no block of the old one stays pinned.
    ReleaseBlock();
    LogStatistics();
    CheckAndThrowIfCanceled(isCanceled);
    ETRowComparator comparator(m_keySet);
    ETMergeSort mergeSort(MAX_FAN_IN, comparator);
    mergeSort.Sort(m_swapManager, isCanceled);
    // A cancel that stopped the merge between passes is not a sorted cache.
    CheckAndThrowIfCanceled(isCanceled);
}

} // namespace SQLEngine
} // namespace Tavro
