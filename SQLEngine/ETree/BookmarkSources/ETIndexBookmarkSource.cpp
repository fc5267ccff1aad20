#include "SQLEngine/ETree/BookmarkSources/ETIndexBookmarkSource.h"

#include "SQLEngine/DSIExtIndex.h"
#include "SQLEngine/ETree/Boolean/ETScreeningPredicate.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/BookmarkSources/ETIndexBookmarkSource.cpp";

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETIndexBookmarkSource, ET_NT_BMS_INDEX, VisitIndexBookmarkSource)

ETIndexBookmarkSource::ETIndexBookmarkSource(Support::AutoPtr<ETIndex> in_index,
                                             Support::AutoPtr<ETScreeningPredicate> in_predicate,
                                             bool in_mustRespectOrder)
    : ETBookmarkSource(GetBookmarkComparatorHelper(in_index.Get())),
      m_index(std::move(in_index)),
      m_mustRespectOrder(in_mustRespectOrder),
      m_predicate(std::move(in_predicate))
{
    if (!m_index->GetIndex().CanReturnBookmarks())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETIndexBookmarkSource::~ETIndexBookmarkSource() = default;

size_t ETIndexBookmarkSource::GetChildCount() const
{
    return m_predicate.IsNull() ? 1 : 2;
}

ETNode* ETIndexBookmarkSource::GetChild(size_t in_index)
{
    if (0 == in_index)
    {
        return m_index.Get();
    }
    if ((1 != in_index) || m_predicate.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return m_predicate->GetBooleanExpr();
}

bool ETIndexBookmarkSource::IsSorted() const
{
    const DSIExtIndex& index = m_index->GetIndex();
    return index.GetIndexMetadata().IsInBookmarkOrder() && index.IsInBookmarkOrder();
}

void ETIndexBookmarkSource::Open()
{
    m_index->Open(ETRelationalExpr::Context());
    if (!m_predicate.IsNull())
    {
        m_predicate->GetBooleanExpr()->Open();
    }
}

void ETIndexBookmarkSource::Close()
{
    m_index->Close();
    if (!m_predicate.IsNull())
    {
        m_predicate->GetBooleanExpr()->Close();
    }
}

bool ETIndexBookmarkSource::EvaluatePredicate()
{
    return m_predicate.IsNull() || m_predicate->Evaluate();
}

bool ETIndexBookmarkSource::MoveNext()
{
    while (m_index->MoveToNextRow())
    {
        if (EvaluatePredicate())
        {
            m_bookmark = m_index->GetIndex().GetTableBookmark();
            return true;
        }
    }
    m_bookmark = nullptr;
    return false;
}

bool ETIndexBookmarkSource::Reset()
{
    const bool seekChanged = m_index->SeekAndReset();
    bool predicateChanged = false;
    if (!m_predicate.IsNull())
    {
        m_predicate->GetBooleanExpr()->Reset();
        predicateChanged = m_predicate->IsInvalidated();
        m_predicate->SetInvalidated(false);
    }
    m_bookmark = nullptr;
    return seekChanged || predicateChanged;
}

} // namespace SQLEngine
} // namespace Tavro
