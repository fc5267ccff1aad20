/*
 * Gives index metadata an empty column map by default, and derives the included columns from the
 * keys of whatever map GetColumnMap returns.
 */
#include "SQLEngine/IIndexMetadata.h"

namespace Tavro {
namespace SQLEngine {

const std::map<uint16_t, uint16_t>& IUseableIndexMetadata::GetColumnMap() const
{
    static const std::map<uint16_t, uint16_t> none;
    return none;
}

std::set<uint16_t> IUseableIndexMetadata::GetIncludedColumns() const
{
    std::set<uint16_t> included;
    for (const auto& entry : GetColumnMap())
    {
        included.insert(entry.first);
    }
    return included;
}

} // namespace SQLEngine
} // namespace Tavro
