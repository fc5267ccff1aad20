#pragma once

#include "DSI/ICollation.h"
#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace DSI {
class DSIColumnMetadata;
} // namespace DSI

namespace SQLEngine {

class DSIExtCustomBehaviorProvider;
class IBookmarkComparator;

// One key column before its comparator exists.
struct ETColumnKeyInfo
{
    uint16_t m_column;
    // Never null; not owned.
    Support::SqlTypeMetadata* m_metadata;
    // Never null, whatever the column's type.
    Support::SharedPtr<DSI::ICollation> m_collation;
    bool m_isAscending;
};

// One prepared key. Copied freely; the key set owns the comparator when
// m_isComparatorOwned is set.
struct ETColumnKey
{
    uint16_t m_column;
    const ICellComparator* m_cellComparator;
    bool m_isComparatorOwned;
    bool m_isAscending;
    // A NULL cell sorts before every other cell.
    bool m_isNullFirst;
};

// The keys rows are ordered and compared by, most significant first, with
// their comparators.
class ETKeySet
{
public:
    // One owned comparator per key: the provider's where it makes one, else
    // the engine's for the key's SQL type, NULLs placed as the ODBC null
    // collation (0 high, 1 low, 2 first, 4 last) says. An empty list, a key
    // without metadata or another null collation raises the invalid-argument
    // error; an unknown type "InvalidSqlDataType".
    ETKeySet(const std::vector<ETColumnKeyInfo>& in_keys, DSIExtCustomBehaviorProvider* in_provider,
             unsigned int in_nullCollation);
    // One ascending key of the column over the bookmark comparator (not
    // owned), NULLs first; the invalid-argument error for no comparator.
    ETKeySet(const IBookmarkComparator* in_comparator, uint16_t in_column);
    ~ETKeySet();

    ETKeySet(const ETKeySet&) = delete;
    ETKeySet& operator=(const ETKeySet&) = delete;

    const std::vector<ETColumnKey>& GetKeySet() const { return m_keys; }

private:
    void PrepareCellComparators(const std::vector<ETColumnKeyInfo>& in_keys, DSIExtCustomBehaviorProvider* in_provider,
                                unsigned int in_nullCollation);
    void DeleteOwnedComparators();

    std::vector<ETColumnKey> m_keys;
};

// Comparators of index keys, for the seek-condition generators.
class ETIndexComparator
{
public:
    // The provider's comparator for the type where it makes one, else the
    // engine's: as for sort keys, except that character keys compare through
    // the trimming comparator and floating keys by plain less-than (NaN
    // equal to everything). "InvalidSqlDataType" for an unknown type.
    static Support::AutoPtr<ICellComparator> CreateCellComparator(Support::SqlTypeMetadata& in_type,
                                                                  const DSI::DSIColumnMetadata& in_column,
                                                                  DSIExtCustomBehaviorProvider* in_provider);
};

} // namespace SQLEngine
} // namespace Tavro
