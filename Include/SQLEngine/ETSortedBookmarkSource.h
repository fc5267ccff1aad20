#pragma once

#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETree/BookmarkSources/ETCachedBookmarkSource.h"
#include "Support/AutoPtr.h"

#include <atomic>

namespace Tavro {
namespace SQLEngine {

class DSIExtExecutorContext;

// Every bookmark of an unsorted source, cached and then sorted in the
// bookmark comparator's order by an external merge sort in the cache's
// swap storage, so that any number of bookmarks is ordered within the
// memory budget. Sorted on every Open and on every Reset that reports a
// change; the statement's cancel stops the sort ("OperationCanceled").
class ETSortedBookmarkSource : public ETCachedBookmarkSource
{
public:
    // The source must not be sorted already (an internal assertion).
    ETSortedBookmarkSource(const DSIExtExecutorContext& in_context, Support::AutoPtr<ETBookmarkSource> in_source,
                           bool in_compress);
    ~ETSortedBookmarkSource() override;

    ET_DECLARE_NODE_OPERATIONS();

    void Open() override;
    bool Reset() override;
    bool IsSorted() const override { return true; }
    bool IsInBookmarkComparatorOrder() const override { return true; }
    bool MustRespectOrder() const override { return false; }

private:
    void Sort();
    // Sorts the cache as one array of integers where the comparator declares
    // an integer order and the array fits in memory; whether it did.
    bool SortInArray(const std::atomic<bool>& in_isCanceled);
    void LogStatistics() const;

    const DSIExtExecutorContext& m_context;
    ETKeySet m_keySet;
};

} // namespace SQLEngine
} // namespace Tavro
