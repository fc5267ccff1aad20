#include "SQLEngine/ETree/Indexes/ETInSCG.h"

#include "DSI/IColumn.h"
#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "SQLEngine/ETCellComparators.h"
#include "SQLEngine/DSIExtColumnCondition.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETree/Value/ETSeekConditionDataSource.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Indexes/ETInSCG.cpp";

// The index column after the equality columns, once the arguments are
// known to be sound (so that a refusal leaves the caller's sources alone).
DSI::IColumn& InColumn(const IUseableIndexMetadata& in_index,
                       const Support::AutoVector<ETSeekConditionDataSource>& in_equalitySources,
                       uint16_t in_equalityColumnCount,
                       const Support::AutoVector<ETSeekConditionDataSource>& in_inSources,
                       const DSIExtCustomBehaviorProvider* in_provider)
{
    const std::vector<DSI::IColumn*>& columns = in_index.GetIndexColumns();
    if ((in_equalityColumnCount >= columns.size()) || (nullptr == columns[in_equalityColumnCount]) ||
        (nullptr == in_provider) || in_inSources.empty() || (in_equalityColumnCount != in_equalitySources.size()))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return *columns[in_equalityColumnCount];
}

Support::AutoPtr<DSIExtColumnCondition> InSetCondition(DSI::IColumn& in_column)
{
    return Support::AutoPtr<DSIExtColumnCondition>(new DSIExtColumnInSetCondition(*in_column.GetMetadata()));
}

const unsigned char* BytesOf(const DSIExtKeySegment& in_key)
{
    return static_cast<const unsigned char*>(in_key.m_data);
}

// Ascending by the comparator, the first of each run of equal keys kept.
void SortByComparator(const std::vector<DSIExtKeySegment>& in_keys, std::vector<DSIExtKeySegment>& out_sorted,
                      ETInSCG::SortScratch&, const ICellComparator& in_comparator)
{
    out_sorted.assign(in_keys.begin(), in_keys.end());
    std::sort(out_sorted.begin(), out_sorted.end(),
              [&in_comparator](const DSIExtKeySegment& in_left, const DSIExtKeySegment& in_right) {
                  return in_comparator.Compare(BytesOf(in_left), in_left.m_length, BytesOf(in_right),
                                               in_right.m_length) < 0;
              });
    out_sorted.erase(std::unique(out_sorted.begin(), out_sorted.end(),
                                 [&in_comparator](const DSIExtKeySegment& in_left, const DSIExtKeySegment& in_right) {
                                     return 0 == in_comparator.Compare(BytesOf(in_left), in_left.m_length,
                                                                       BytesOf(in_right), in_right.m_length);
                                 }),
                     out_sorted.end());
}

// The key's integer as an unsigned number of the same order and of T's
// width.
template <typename T>
typename std::make_unsigned<T>::type OrderOf(const DSIExtKeySegment& in_key)
{
    using Unsigned = typename std::make_unsigned<T>::type;
    T value;
    std::memcpy(&value, in_key.m_data, sizeof(value));
    const Unsigned bits = static_cast<Unsigned>(value);
    if (std::is_signed<T>::value)
    {
        // Flipping the sign bit orders signed values as unsigned ones.
        return static_cast<Unsigned>(bits ^ (Unsigned(1) << (8 * sizeof(T) - 1)));
    }
    return bits;
}

// From this many keys on, a radix sort is quicker than a comparison sort,
// whose branches on random keys are mostly mispredicted; below, its tables
// cost more than they save.
const size_t RADIX_SORT_MINIMUM = 256;

// The widest digit of a radix pass: its counts (8 KiB) stay in the
// first-level cache.
const unsigned MAX_DIGIT_BITS = 11;

// Sorts the items ascending by their keys, least significant digit first
// and stably, io_spare holding each pass's output. The keys count from the
// smallest (the caller found the smallest and largest as it made the items),
// and only the bits the largest difference needs are sorted, in as few
// passes of at most MAX_DIGIT_BITS as they take: keys of a narrow spread
// take one. (Digits of a fixed byte each would leave a pass's counts to few
// digits, each count's increments then waiting on one another.)
template <typename Item, typename KeyOf>
void RadixSort(std::vector<Item>& io_items, std::vector<Item>& io_spare, uint64_t in_minimum, uint64_t in_maximum,
               KeyOf in_keyOf)
{
    const size_t count = io_items.size();
    unsigned bits = 0;
    while ((bits < 64) && (0 != ((in_maximum - in_minimum) >> bits)))
    {
        ++bits;
    }
    if (0 == bits)
    {
        // None, or all equal.
        return;
    }
    const unsigned passes = (bits + MAX_DIGIT_BITS - 1) / MAX_DIGIT_BITS;
    const unsigned digitBits = (bits + passes - 1) / passes;
    const size_t digits = size_t(1) << digitBits;
    const uint64_t digitMask = digits - 1;
    uint32_t counts[size_t(1) << MAX_DIGIT_BITS];
    io_spare.resize(count);
    for (unsigned pass = 0; pass < passes; ++pass)
    {
        const unsigned shift = pass * digitBits;
        const auto digitOf = [&](const Item& in_item) {
            return ((in_keyOf(in_item) - in_minimum) >> shift) & digitMask;
        };
        const Item* const from = io_items.data();
        std::fill(counts, counts + digits, 0);
        for (size_t i = 0; i < count; ++i)
        {
            ++counts[digitOf(from[i])];
        }
        // Each digit's count becomes the position of its first item.
        uint32_t position = 0;
        for (size_t digit = 0; digit < digits; ++digit)
        {
            const uint32_t digitCount = counts[digit];
            counts[digit] = position;
            position += digitCount;
        }
        Item* const to = io_spare.data();
        for (size_t i = 0; i < count; ++i)
        {
            to[counts[digitOf(from[i])]++] = from[i];
        }
        io_items.swap(io_spare);
    }
}

// Keys the engine's comparator of an integer type compares: that order is
// the type's less-than, so the keys sort as plain numbers, without a call
// or a load per comparison. Of up to 32 bits, the number and the key's
// position share one word, the number above.
template <typename T>
void SortNarrowIntegers(const std::vector<DSIExtKeySegment>& in_keys, std::vector<DSIExtKeySegment>& out_sorted,
                        ETInSCG::SortScratch& io_scratch, const ICellComparator& in_comparator)
{
    static_assert(sizeof(T) <= sizeof(uint32_t), "the number and the position share 64 bits");
    if (in_keys.size() > UINT32_MAX)
    {
        return SortByComparator(in_keys, out_sorted, io_scratch, in_comparator);
    }
    std::vector<uint64_t>& packed = io_scratch.m_packed;
    packed.resize(in_keys.size());
    uint64_t minimum = UINT64_MAX;
    uint64_t maximum = 0;
    for (size_t position = 0; position < in_keys.size(); ++position)
    {
        const uint64_t order = OrderOf<T>(in_keys[position]);
        minimum = std::min(minimum, order);
        maximum = std::max(maximum, order);
        packed[position] = (order << 32) | position;
    }
    if (packed.size() < RADIX_SORT_MINIMUM)
    {
        std::sort(packed.begin(), packed.end());
    }
    else
    {
        RadixSort(packed, io_scratch.m_packedSpare, minimum, maximum, [](uint64_t in_item) { return in_item >> 32; });
    }
    // Equal keys hold the same bytes: whichever is kept seeks the same.
    out_sorted.resize(packed.size());
    size_t kept = 0;
    for (size_t i = 0; i < packed.size(); ++i)
    {
        if ((0 == i) || ((packed[i - 1] >> 32) != (packed[i] >> 32)))
        {
            out_sorted[kept++] = in_keys[static_cast<uint32_t>(packed[i])];
        }
    }
    out_sorted.resize(kept);
}

template <typename T>
void SortWideIntegers(const std::vector<DSIExtKeySegment>& in_keys, std::vector<DSIExtKeySegment>& out_sorted,
                      ETInSCG::SortScratch& io_scratch, const ICellComparator& in_comparator)
{
    if (in_keys.size() > UINT32_MAX)
    {
        return SortByComparator(in_keys, out_sorted, io_scratch, in_comparator);
    }
    std::vector<std::pair<uint64_t, uint32_t>>& ordered = io_scratch.m_wide;
    ordered.clear();
    uint64_t minimum = UINT64_MAX;
    uint64_t maximum = 0;
    for (size_t position = 0; position < in_keys.size(); ++position)
    {
        const uint64_t order = OrderOf<T>(in_keys[position]);
        minimum = std::min(minimum, order);
        maximum = std::max(maximum, order);
        ordered.emplace_back(order, static_cast<uint32_t>(position));
    }
    if (ordered.size() < RADIX_SORT_MINIMUM)
    {
        std::sort(ordered.begin(), ordered.end());
    }
    else
    {
        RadixSort(ordered, io_scratch.m_wideSpare, minimum, maximum,
                  [](const std::pair<uint64_t, uint32_t>& in_item) { return in_item.first; });
    }
    out_sorted.clear();
    for (size_t i = 0; i < ordered.size(); ++i)
    {
        if ((0 == i) || (ordered[i - 1].first != ordered[i].first))
        {
            out_sorted.push_back(in_keys[ordered[i].second]);
        }
    }
}

template <typename T>
bool IsEngineComparatorOf(const ICellComparator& in_comparator)
{
    // Exactly the engine's class: a provider's or a derived one may order
    // otherwise.
    return typeid(in_comparator) == typeid(ETCellComparatorT<T>);
}

using KeySorter = void (*)(const std::vector<DSIExtKeySegment>&, std::vector<DSIExtKeySegment>&, ETInSCG::SortScratch&,
                           const ICellComparator&);

KeySorter SorterFor(const ICellComparator& in_comparator)
{
    if (IsEngineComparatorOf<int>(in_comparator))
    {
        return SortNarrowIntegers<int>;
    }
    if (IsEngineComparatorOf<long long>(in_comparator))
    {
        return SortWideIntegers<long long>;
    }
    if (IsEngineComparatorOf<short>(in_comparator))
    {
        return SortNarrowIntegers<short>;
    }
    if (IsEngineComparatorOf<signed char>(in_comparator))
    {
        return SortNarrowIntegers<signed char>;
    }
    if (IsEngineComparatorOf<unsigned int>(in_comparator))
    {
        return SortNarrowIntegers<unsigned int>;
    }
    if (IsEngineComparatorOf<unsigned long long>(in_comparator))
    {
        return SortWideIntegers<unsigned long long>;
    }
    if (IsEngineComparatorOf<unsigned short>(in_comparator))
    {
        return SortNarrowIntegers<unsigned short>;
    }
    if (IsEngineComparatorOf<unsigned char>(in_comparator))
    {
        return SortNarrowIntegers<unsigned char>;
    }
    return SortByComparator;
}

// The sources when each is one without conversion whose key has a fixed
// length, else none: a mix is read the general way.
std::vector<ETConversionlessSeekConditionDataSource*>
FixedLengthSources(const Support::AutoVector<ETSeekConditionDataSource>& in_sources)
{
    std::vector<ETConversionlessSeekConditionDataSource*> fixed;
    fixed.reserve(in_sources.size());
    for (size_t i = 0; i < in_sources.size(); ++i)
    {
        auto* source = dynamic_cast<ETConversionlessSeekConditionDataSource*>(in_sources[i]);
        if ((nullptr == source) || !source->HasFixedLengthKey())
        {
            return {};
        }
        fixed.push_back(source);
    }
    return fixed;
}

} // namespace

ETInSCG::ETInSCG(const IUseableIndexMetadata& in_index,
                 Support::AutoVector<ETSeekConditionDataSource>& io_equalitySources, uint16_t in_equalityColumnCount,
                 Support::AutoVector<ETSeekConditionDataSource>& io_inSources,
                 DSIExtCustomBehaviorProvider* in_provider)
    : ETSeekConditionGenerator(
          in_index, io_equalitySources,
          InSetCondition(InColumn(in_index, io_equalitySources, in_equalityColumnCount, io_inSources, in_provider))),
      m_inSources(std::move(io_inSources)),
      m_fixedLengthSources(FixedLengthSources(m_inSources)),
      m_sortKeys(nullptr)
{
    DSI::IColumn& column = *in_index.GetIndexColumns()[in_equalityColumnCount];
    m_comparator =
        ETIndexComparator::CreateCellComparator(*column.GetMetadata(), *column.GetColumnMetadata(), in_provider);
    m_sortKeys = SorterFor(*m_comparator);
    m_keys.reserve(m_inSources.size());
    m_sortedKeys.reserve(m_inSources.size());
    for (size_t i = 0; i < m_inSources.size(); ++i)
    {
        AppendChild(m_inSources[i]->GetValueExpr());
    }
}

ETInSCG::~ETInSCG() = default;

bool ETInSCG::CollectKeys()
{
    m_keys.clear();
    bool isChanged = false;
    for (size_t i = 0; i < m_inSources.size(); ++i)
    {
        ETSeekConditionDataSource& source = *m_inSources[i];
        ETSeekConditionDataConversionStatus status = ET_SEEK_DATA_EXACT;
        isChanged = source.UpdateData(status) || isChanged;
        // A NULL, or a value the key type cannot hold exactly, equals no key.
        if (ET_SEEK_DATA_EXACT != status)
        {
            continue;
        }
        const DSIExtKeySegment& key = source.GetData();
        if (!key.IsNull())
        {
            // Field by field: the source has just stored them one by one, and
            // reading both as one wide load would stall on those stores.
            m_keys.emplace_back(key.m_data, key.m_length);
        }
    }
    return isChanged;
}

bool ETInSCG::CollectFixedLengthKeys()
{
    m_keys.clear();
    bool isChanged = false;
    for (ETConversionlessSeekConditionDataSource* source : m_fixedLengthSources)
    {
        isChanged = source->RefreshFixedLengthKey() || isChanged;
        // Always exact: only a NULL equals no key.
        const DSIExtKeySegment& key = source->GetExactData();
        if (!key.IsNull())
        {
            m_keys.emplace_back(key.m_data, key.m_length);
        }
    }
    return isChanged;
}

ETSeekConditionStatus ETInSCG::UpdateLastColumnConditionData()
{
    const bool isChanged = m_fixedLengthSources.empty() ? CollectKeys() : CollectFixedLengthKeys();
    if (m_keys.empty())
    {
        return ET_SEEK_CONDITION_NO_MATCH;
    }
    if (!isChanged)
    {
        return ET_SEEK_CONDITION_UNCHANGED;
    }
    m_sortKeys(m_keys, m_sortedKeys, m_scratch, *m_comparator);
    m_seekCondition.GetLastColumnCondition().GetAsColumnInSet().SetKeyData(m_sortedKeys, false);
    return ET_SEEK_CONDITION_CHANGED;
}

} // namespace SQLEngine
} // namespace Tavro
