/*
 * Describes one way an index could serve a table access and orders such candidates so that the
 * preferred one sorts first. The constructor checks the used key columns against the index, and
 * operator< compares the tuples that RankOf builds.
 */
#include "SQLEngine/Materializer/ProspectiveIndexUsageInfo.h"

#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <tuple>
#include <utility>

namespace Tavro {
namespace SQLEngine {

ProspectiveIndexUsageInfo::ProspectiveIndexUsageInfo(const IUseableIndexMetadata* in_index,
                                                     uint16_t in_usedKeyColumns,
                                                     std::vector<AEBooleanExpr*> in_screeningPredicates,
                                                     bool in_includesAllNeededColumns)
    : m_index(in_index),
      m_usedKeyColumns(in_usedKeyColumns),
      m_screeningPredicates(std::move(in_screeningPredicates)),
      m_includesAllNeededColumns(in_includesAllNeededColumns)
{
    TAVRO_ASSERT(m_index);
    // Equality passes: an index of three columns accepts 0 to 3 used key columns and throws on 4.
    if (in_usedKeyColumns > m_index->GetIndexColumns().size())
    {
        SETHROW_INVALID_ARG();
    }
}

bool ProspectiveIndexUsageInfo::CanProduceTableBookmarks() const
{
    TAVRO_ASSERT(m_index);
    return m_index->CanProduceTableBookmarks();
}

bool ProspectiveIndexUsageInfo::operator<(const ProspectiveIndexUsageInfo& in_other) const
{
    // Neither of two usages of the same index sorts before the other.
    if (m_index == in_other.m_index)
    {
        return false;
    }
    // Every rule puts true before false and more before fewer.
    return RankOf(*this) > RankOf(in_other);
}

// Tuples compare left to right, so a later field counts only when those before it tie: bookmark
// order with 1 key column beats no bookmark order with 3.
std::tuple<bool, uint16_t, bool, bool, size_t> ProspectiveIndexUsageInfo::RankOf(const ProspectiveIndexUsageInfo& in_info)
{
    return std::make_tuple(in_info.m_index->IsInBookmarkOrder(), in_info.m_usedKeyColumns,
                           in_info.CanProduceTableBookmarks(), in_info.m_includesAllNeededColumns,
                           in_info.m_screeningPredicates.size());
}

} // namespace SQLEngine
} // namespace Tavro
