#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class IUseableIndexMetadata;

// One index that could serve the filters offered to a table: how many of
// its leading key columns a seek covers, the offered filters its entries
// alone can evaluate, and whether it holds every column the query needs.
class ProspectiveIndexUsageInfo
{
public:
    // The index must not be null (an internal assertion) and is not owned;
    // more used key columns than it has raises the invalid-argument error.
    ProspectiveIndexUsageInfo(const IUseableIndexMetadata* in_index, uint16_t in_usedKeyColumns,
                              std::vector<AEBooleanExpr*> in_screeningPredicates, bool in_includesAllNeededColumns);

    const IUseableIndexMetadata& GetIndex() const { return *m_index; }
    uint16_t GetUsedKeyColumnCount() const { return m_usedKeyColumns; }
    const std::vector<AEBooleanExpr*>& GetScreeningPredicates() const { return m_screeningPredicates; }
    bool IncludesAllNeededColumns() const { return m_includesAllNeededColumns; }
    bool CanProduceTableBookmarks() const;

    // Whether this candidate is tried before the other: sorted bookmarks,
    // then more used key columns, table bookmarks, every needed column, and
    // more screening predicates. The same index never sorts first.
    bool operator<(const ProspectiveIndexUsageInfo& in_other) const;

private:
    static std::tuple<bool, uint16_t, bool, bool, size_t> RankOf(const ProspectiveIndexUsageInfo& in_info);

    const IUseableIndexMetadata* m_index;
    uint16_t m_usedKeyColumns;
    std::vector<AEBooleanExpr*> m_screeningPredicates;
    bool m_includesAllNeededColumns;
};

} // namespace SQLEngine
} // namespace Tavro
