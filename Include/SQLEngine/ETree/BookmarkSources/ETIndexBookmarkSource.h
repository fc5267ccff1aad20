#pragma once

#include "SQLEngine/ETBookmarkSource.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class ETIndex;
class ETScreeningPredicate;

// The table bookmarks of the entries an index seek finds, each entry first
// screened by the optional predicate (only TRUE keeps it).
class ETIndexBookmarkSource : public ETBookmarkSource
{
public:
    // A null index node, or a driver index that hands out no bookmarks,
    // raises the invalid-argument error.
    ETIndexBookmarkSource(Support::AutoPtr<ETIndex> in_index, Support::AutoPtr<ETScreeningPredicate> in_predicate,
                          bool in_mustRespectOrder);
    ~ETIndexBookmarkSource() override;

    ET_DECLARE_NODE_OPERATIONS();
    size_t GetChildCount() const override;
    // The index node, then the predicate's condition; an index past them
    // raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override;

    // When both the index and its description keep entries in bookmark order.
    bool IsSorted() const override;
    bool IsInBookmarkComparatorOrder() const override { return IsSorted(); }
    bool MustRespectOrder() const override { return m_mustRespectOrder; }

    void Open() override;
    void Close() override;
    bool MoveNext() override;
    // Seeks again; whether the seek changed or a value the predicate
    // depends on did.
    bool Reset() override;

private:
    bool EvaluatePredicate();

    Support::AutoPtr<ETIndex> m_index;
    const bool m_mustRespectOrder;
    Support::AutoPtr<ETScreeningPredicate> m_predicate;
};

} // namespace SQLEngine
} // namespace Tavro
