#pragma once

#include "SQLEngine/ETSeekConditionGenerator.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class DSIExtCustomBehaviorProvider;
class ETConversionlessSeekConditionDataSource;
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

    // Room the key sorts reuse from seek to seek: keys of an integer type
    // sort as numbers of the same order, 32 bits wide for types of up to 32
    // bits, 64 for wider ones, each with a second array for the passes of a
    // radix sort; the sorted keys are made anew side by side in m_values.
    struct SortScratch
    {
        std::vector<uint32_t> m_narrow;
        std::vector<uint32_t> m_narrowSpare;
        std::vector<uint64_t> m_wide;
        std::vector<uint64_t> m_wideSpare;
        std::vector<uint64_t> m_values;
        // Which numbers of a dense spread occur.
        std::vector<unsigned char> m_present;
    };

    // No match when no value can equal a key (all NULL or inexact);
    // unchanged when no value was refreshed, the set installed before
    // staying.
    ETSeekConditionStatus UpdateLastColumnConditionData() override;

private:
    // The keys of the exact, non-NULL values into m_keys; whether any value
    // was refreshed.
    bool CollectKeys();
    // The same for sources whose keys are all of fixed length, read without
    // the calls of a general source.
    bool CollectFixedLengthKeys();

    Support::AutoVector<ETSeekConditionDataSource> m_inSources;
    // The IN sources when every one has a fixed-length key, else empty;
    // decided once, as the sources and their types stay.
    std::vector<ETConversionlessSeekConditionDataSource*> m_fixedLengthSources;
    Support::AutoPtr<ICellComparator> m_comparator;
    // The keys sorted by the comparator without repeats; chosen once.
    void (*m_sortKeys)(const std::vector<DSIExtKeySegment>& in_keys, std::vector<DSIExtKeySegment>& out_sorted,
                       SortScratch& io_scratch, const ICellComparator& in_comparator);
    // Kept from seek to seek, so that a seek allocates nothing.
    std::vector<DSIExtKeySegment> m_keys;
    std::vector<DSIExtKeySegment> m_sortedKeys;
    SortScratch m_scratch;
};

} // namespace SQLEngine
} // namespace Tavro
