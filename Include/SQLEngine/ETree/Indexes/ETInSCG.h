#pragma once

#include "SQLEngine/ETSeekConditionGenerator.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class DSIExtCustomBehaviorProvider;
class ICellComparator;

// A seek whose key column after the equality keys must equal one of a list
// of values (an IN list): the values that convert exactly to the key type
// are installed sorted and without repeats.
class ETInSCG : public ETSeekConditionGenerator
{
public:
    // The IN column is the index column after the equality columns. The
    // invalid-argument error for no such column, no provider, no IN source
    // or an equality count other than the number of equality sources.
    ETInSCG(const IUseableIndexMetadata& in_index, Support::AutoVector<ETSeekConditionDataSource>& io_equalitySources,
            uint16_t in_equalityColumnCount, Support::AutoVector<ETSeekConditionDataSource>& io_inSources,
            DSIExtCustomBehaviorProvider* in_provider);
    ~ETInSCG() override;

    // A key with a number of the same order, for sorting keys of an integer
    // type.
    using OrderedKey = std::pair<uint64_t, DSIExtKeySegment>;
    using OrderedKeys = std::vector<OrderedKey>;

    // No match when no value can equal a key (all NULL or inexact);
    // unchanged when no value was refreshed, the set installed before
    // staying.
    ETSeekConditionStatus UpdateLastColumnConditionData() override;

private:
    Support::AutoVector<ETSeekConditionDataSource> m_inSources;
    Support::AutoPtr<ICellComparator> m_comparator;
    // Sorts the keys by the comparator and drops repeats; chosen once.
    void (*m_sortKeys)(std::vector<DSIExtKeySegment>& io_keys, OrderedKeys& io_ordered,
                       const ICellComparator& in_comparator);
    // Kept from seek to seek, so that a seek allocates nothing.
    std::vector<DSIExtKeySegment> m_keys;
    OrderedKeys m_orderedKeys;
};

} // namespace SQLEngine
} // namespace Tavro
