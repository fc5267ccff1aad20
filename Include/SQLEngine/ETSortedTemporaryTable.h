#pragma once

#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETTemporaryTable.h"
#include "SQLEngine/SESortSpec.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class DSIExtCustomBehaviorProvider;

// Collects rows appended by its owner, sorts them once by the sort
// specifications, then serves them in that order through any cursor
// movement. The sort is stable: rows with equal keys keep their order of
// appending. For now it orders the rows in memory (read back, sorted, written
// back); the external merge over swap storage, and the forward scans that
// release passed blocks or skip duplicates, take its place behind the same
// interface.
class ETSortedTemporaryTable : public ETTemporaryTable
{
public:
    // At least one sort specification (an internal assertion). The swap
    // assistant keeps ChooseBlockCount(in_blockCount) blocks resident; the
    // table owns at least 3. The cancel flag is polled while sorting.
    ETSortedTemporaryTable(const DSI::IMemoryContext& in_memoryContext, const std::vector<SESortSpec>& in_sortSpecs,
                           Support::AutoPtr<DSI::TemporaryTableInfo> in_info, unsigned long in_blockSizeHint,
                           unsigned long in_blockCount, const std::atomic<bool>& in_cancel,
                           DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation, bool in_compress);
    ~ETSortedTemporaryTable() override;

    // Orders the rows appended so far.
    void Sort();
    bool IsSorted() const { return m_isSorted; }

    // Drops the rows; the table is unsorted until the next Sort.
    void CloseCursor() override;

private:
    void PrepareRowComparator(const std::vector<SESortSpec>& in_sortSpecs, DSIExtCustomBehaviorProvider* in_provider,
                              unsigned int in_nullCollation);

    Support::AutoPtr<ETKeySet> m_sortKeys;
    const std::atomic<bool>& m_cancel;
    bool m_isSorted;
};

} // namespace SQLEngine
} // namespace Tavro
