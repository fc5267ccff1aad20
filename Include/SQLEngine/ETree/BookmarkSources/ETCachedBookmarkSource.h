#pragma once

#include "SQLEngine/ETBookmarkSource.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace DSI {
class IColumns;
class RowBlock;
class SwapManager;
} // namespace DSI

namespace SQLEngine {

class DSIExtExecutorContext;

// Another source's bookmarks read once into temporary storage (which may
// spill to swap files under the memory budget) and replayed on every pass,
// so that repeated passes (once per outer row of a join, say) repeat the
// seek only when the source reports that its bookmarks changed.
class ETCachedBookmarkSource : public ETBookmarkSource
{
public:
    // A null source raises the invalid-argument error; in_compress asks for
    // compressed row blocks.
    ETCachedBookmarkSource(const DSIExtExecutorContext& in_context, Support::AutoPtr<ETBookmarkSource> in_source,
                           bool in_compress);
    ~ETCachedBookmarkSource() override;

    ET_DECLARE_NODE_OPERATIONS();
    size_t GetChildCount() const override { return 1; }
    // The cached source; another index raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override;

    bool IsSorted() const override;
    bool IsInBookmarkComparatorOrder() const override;
    bool MustRespectOrder() const override;

    // Opens the cached source and reads all its bookmarks.
    void Open() override;
    void Close() override;
    bool MoveNext() override;
    // The rows after the current one in its block.
    bool HoldsBookmarksInRuns() const override { return true; }
    size_t GetBookmarksAhead(size_t& out_stride) const override;
    void SkipAhead(size_t in_count) override;
    // Reads the bookmarks again only when the cached source reports a
    // change; its answer.
    bool Reset() override;

protected:
    // Empties the store and fills it with every bookmark of the source.
    void RetrieveAndCache();
    // The reader leaves its block, so that the store may move it.
    void ReleaseBlock();

    Support::AutoPtr<ETBookmarkSource> m_uncachedBookmarkSource;
    const uint16_t m_bookmarkColumn;
    Support::AutoPtr<DSI::IColumns> m_columns;
    Support::AutoPtr<DSI::SwapManager> m_swapManager;
    DSI::RowBlock* m_currentBlock;
    uint64_t m_currentRow;
    bool m_isBeforeFirst;
    const uint16_t m_bookmarkSize;
};

} // namespace SQLEngine
} // namespace Tavro
