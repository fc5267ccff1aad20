#include "SQLEngine/ETree/BookmarkSources/ETBookmarkSourceIntersection.h"

#include "SQLEngine/ETSortedBookmarkSource.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/IBookmarkComparator.h"
#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/BookmarkSources/ETBookmarkSourceIntersection.cpp";

// The merge needs both inputs in the comparator's order.
Support::AutoPtr<ETBookmarkSource> Sorted(Support::AutoPtr<ETBookmarkSource> in_source,
                                          const DSIExtExecutorContext& in_context, bool in_compress)
{
    if (in_source->IsSorted())
    {
        return in_source;
    }
    return Support::AutoPtr<ETBookmarkSource>(
        new ETSortedBookmarkSource(in_context, std::move(in_source), in_compress));
}

const IBookmarkComparator* ComparatorOfFirst(const Support::AutoPtr<ETBookmarkSource>& in_first,
                                             const Support::AutoPtr<ETBookmarkSource>& in_second)
{
    if (in_second.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return ETBookmarkSource::GetBookmarkComparatorHelper(in_first.Get());
}

} // namespace

ETBookmarkSourceSetOperation::ETBookmarkSourceSetOperation(Support::AutoPtr<ETBookmarkSource> in_first,
                                                           Support::AutoPtr<ETBookmarkSource> in_second,
                                                           const DSIExtExecutorContext& in_context, bool in_compress)
    : ETBookmarkSource(ComparatorOfFirst(in_first, in_second)),
      m_firstHasBookmark(false),
      m_secondHasBookmark(false),
      m_lastReturned(LBR_NONE),
      m_firstBookmark(nullptr),
      m_secondBookmark(nullptr),
      m_comparator(GetBookmarkComparator())
{
    if (in_first->GetBookmarkComparator()->GetBookmarkSize() !=
        GetBookmarkComparatorHelper(in_second.Get())->GetBookmarkSize())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    m_first = Sorted(std::move(in_first), in_context, in_compress);
    m_second = Sorted(std::move(in_second), in_context, in_compress);
}

ETBookmarkSourceSetOperation::~ETBookmarkSourceSetOperation() = default;

ETNode* ETBookmarkSourceSetOperation::GetChild(size_t in_index)
{
    switch (in_index)
    {
    case 0:
        return m_first.Get();
    case 1:
        return m_second.Get();
    default:
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

void ETBookmarkSourceSetOperation::Open()
{
    m_first->Open();
    MoveFirst();
    m_second->Open();
    MoveSecond();
}

void ETBookmarkSourceSetOperation::Close()
{
    m_first->Close();
    m_second->Close();
    m_bookmark = nullptr;
    m_lastReturned = LBR_NONE;
}

bool ETBookmarkSourceSetOperation::Reset()
{
    const bool firstChanged = m_first->Reset();
    MoveFirst();
    const bool secondChanged = m_second->Reset();
    MoveSecond();
    m_bookmark = nullptr;
    m_lastReturned = LBR_NONE;
    return firstChanged || secondChanged;
}

void ETBookmarkSourceSetOperation::ThrowInvalidChoice()
{
    SETHROW_INVALID_ARG_IN(SOURCE);
}

ET_DEFINE_NODE_OPERATIONS(ETBookmarkSourceIntersection, ET_NT_BMS_INTERSECTION, VisitBookmarkSourceIntersection)

ETBookmarkSourceIntersection::ETBookmarkSourceIntersection(Support::AutoPtr<ETBookmarkSource> in_first,
                                                           Support::AutoPtr<ETBookmarkSource> in_second,
                                                           const DSIExtExecutorContext& in_context, bool in_compress)
    : ETBookmarkSourceSetOperation(std::move(in_first), std::move(in_second), in_context, in_compress)
{
}

ETBookmarkSourceIntersection::~ETBookmarkSourceIntersection() = default;

bool ETBookmarkSourceIntersection::MoveNext()
{
    // Both sides of the last match are used up by it.
    if (LBR_NONE != m_lastReturned)
    {
        MoveFirst();
        MoveSecond();
    }
    while (m_firstHasBookmark && m_secondHasBookmark)
    {
        const int32_t order = m_comparator->Compare(m_firstBookmark, 0, m_secondBookmark, 0);
        if (order < 0)
        {
            MoveFirst();
        }
        else if (order > 0)
        {
            MoveSecond();
        }
        else
        {
            SetReturnedBookmark(LBR_FIRST);
            return true;
        }
    }
    SetReturnedBookmark(LBR_NONE);
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
