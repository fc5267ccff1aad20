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
#include <limits>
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

// Each pass reads and writes every key and its counts: beyond two, a
// comparison sort of lists this long is quicker.
const unsigned MAX_RADIX_PASSES = 2;

// The bits the difference of two keys needs.
unsigned SpreadBits(uint64_t in_spread)
{
    unsigned bits = 0;
    while ((bits < 64) && (0 != (in_spread >> bits)))
    {
        ++bits;
    }
    return bits;
}

// The radix passes of MAX_DIGIT_BITS that keys of a spread take.
unsigned RadixPasses(uint64_t in_spread)
{
    return (SpreadBits(in_spread) + MAX_DIGIT_BITS - 1) / MAX_DIGIT_BITS;
}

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
    const unsigned bits = SpreadBits(in_maximum - in_minimum);
    if (0 == bits)
    {
        // None, or all equal.
        return;
    }
    const unsigned passes = RadixPasses(in_maximum - in_minimum);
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

// The integer of T whose order is in_order (OrderOf undone).
template <typename T>
T ValueOf(typename std::make_unsigned<T>::type in_order)
{
    using Unsigned = typename std::make_unsigned<T>::type;
    const Unsigned bits =
        std::is_signed<T>::value ? static_cast<Unsigned>(in_order ^ (Unsigned(1) << (8 * sizeof(T) - 1))) : in_order;
    T value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The order numbers of keys of T: 32 bits for the narrow types, whose
// numbers then sort in half the room.
template <typename T>
using OrderWord = typename std::conditional<(sizeof(T) <= sizeof(uint32_t)), uint32_t, uint64_t>::type;

template <typename Word>
std::vector<Word>& OrdersOf(ETInSCG::SortScratch& io_scratch, bool in_spare);
template <>
std::vector<uint32_t>& OrdersOf<uint32_t>(ETInSCG::SortScratch& io_scratch, bool in_spare)
{
    return in_spare ? io_scratch.m_narrowSpare : io_scratch.m_narrow;
}
template <>
std::vector<uint64_t>& OrdersOf<uint64_t>(ETInSCG::SortScratch& io_scratch, bool in_spare)
{
    return in_spare ? io_scratch.m_wideSpare : io_scratch.m_wide;
}

// Where the next kept key of T goes: the keys are made anew side by side in
// the scratch, each number written where the next kept key goes and only a
// new one moving that place on, so that no branch asks whether a key is
// kept. Room for one more than can be kept, which the last write may take.
template <typename T>
class KeyInstaller
{
public:
    KeyInstaller(size_t in_mostKept, std::vector<DSIExtKeySegment>& io_sorted, std::vector<uint64_t>& io_values)
        : m_sorted(io_sorted), m_kept(0)
    {
        io_values.resize(((in_mostKept + 1) * sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t));
        m_bytes = reinterpret_cast<unsigned char*>(io_values.data());
        m_sorted.resize(in_mostKept + 1);
    }

    // Keeps the key of the number when in_isKept is 1.
    void Offer(typename std::make_unsigned<T>::type in_order, size_t in_isKept)
    {
        const T value = ValueOf<T>(in_order);
        unsigned char* const slot = m_bytes + m_kept * sizeof(T);
        std::memcpy(slot, &value, sizeof(T));
        m_sorted[m_kept] = DSIExtKeySegment(slot, sizeof(T));
        m_kept += in_isKept;
    }

    void Finish() { m_sorted.resize(m_kept); }

private:
    std::vector<DSIExtKeySegment>& m_sorted;
    unsigned char* m_bytes;
    size_t m_kept;
};

// The sorted numbers' keys, each first of its run.
template <typename T, typename Word>
void InstallSorted(const std::vector<Word>& in_orders, std::vector<DSIExtKeySegment>& out_sorted,
                   ETInSCG::SortScratch& io_scratch)
{
    KeyInstaller<T> installer(in_orders.size(), out_sorted, io_scratch.m_values);
    for (size_t i = 0; i < in_orders.size(); ++i)
    {
        installer.Offer(static_cast<typename std::make_unsigned<T>::type>(in_orders[i]),
                        ((0 == i) || (in_orders[i] != in_orders[i - 1])) ? 1 : 0);
    }
    installer.Finish();
}

// Numbers no further apart than this many times their count are sorted
// without repeats by marking each in a table of the whole spread and reading
// the table in order: two passes of no comparison.
const size_t DENSE_SPREAD_FACTOR = 2;

template <typename T, typename Word>
void InstallDense(const std::vector<Word>& in_orders, Word in_minimum, Word in_maximum,
                  std::vector<DSIExtKeySegment>& out_sorted, ETInSCG::SortScratch& io_scratch)
{
    std::vector<unsigned char>& present = io_scratch.m_present;
    const size_t spread = static_cast<size_t>(in_maximum - in_minimum) + 1;
    present.assign(spread, 0);
    for (const Word order : in_orders)
    {
        present[order - in_minimum] = 1;
    }
    KeyInstaller<T> installer(std::min(in_orders.size(), spread), out_sorted, io_scratch.m_values);
    for (size_t offset = 0; offset < spread; ++offset)
    {
        installer.Offer(static_cast<typename std::make_unsigned<T>::type>(in_minimum + offset), present[offset]);
    }
    installer.Finish();
}

// Keys the engine's comparator of an integer type compares: that order is
// the type's less-than, and equal keys hold the same bytes, so the keys
// sort as plain numbers, without a call or a load per comparison, and the
// sorted keys are made anew from their numbers, side by side in the
// scratch. A key of another length than T's is left to the comparator (and
// to the condition's refusal of a short one).
template <typename T>
void SortIntegers(const std::vector<DSIExtKeySegment>& in_keys, std::vector<DSIExtKeySegment>& out_sorted,
                  ETInSCG::SortScratch& io_scratch, const ICellComparator& in_comparator)
{
    using Word = OrderWord<T>;
    std::vector<Word>& orders = OrdersOf<Word>(io_scratch, false);
    orders.resize(in_keys.size());
    Word minimum = std::numeric_limits<Word>::max();
    Word maximum = 0;
    for (size_t i = 0; i < in_keys.size(); ++i)
    {
        if (sizeof(T) != in_keys[i].m_length)
        {
            return SortByComparator(in_keys, out_sorted, io_scratch, in_comparator);
        }
        const Word order = OrderOf<T>(in_keys[i]);
        minimum = std::min(minimum, order);
        maximum = std::max(maximum, order);
        orders[i] = order;
    }
    if ((maximum - minimum) < DENSE_SPREAD_FACTOR * orders.size())
    {
        return InstallDense<T>(orders, minimum, maximum, out_sorted, io_scratch);
    }
    if ((orders.size() < RADIX_SORT_MINIMUM) || (orders.size() > UINT32_MAX) ||
        (RadixPasses(maximum - minimum) > MAX_RADIX_PASSES))
    {
        std::sort(orders.begin(), orders.end());
    }
    else
    {
        RadixSort(orders, OrdersOf<Word>(io_scratch, true), minimum, maximum, [](Word in_order) { return in_order; });
    }
    InstallSorted<T>(orders, out_sorted, io_scratch);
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
        return SortIntegers<int>;
    }
    if (IsEngineComparatorOf<long long>(in_comparator))
    {
        return SortIntegers<long long>;
    }
    if (IsEngineComparatorOf<short>(in_comparator))
    {
        return SortIntegers<short>;
    }
    if (IsEngineComparatorOf<signed char>(in_comparator))
    {
        return SortIntegers<signed char>;
    }
    if (IsEngineComparatorOf<unsigned int>(in_comparator))
    {
        return SortIntegers<unsigned int>;
    }
    if (IsEngineComparatorOf<unsigned long long>(in_comparator))
    {
        return SortIntegers<unsigned long long>;
    }
    if (IsEngineComparatorOf<unsigned short>(in_comparator))
    {
        return SortIntegers<unsigned short>;
    }
    if (IsEngineComparatorOf<unsigned char>(in_comparator))
    {
        return SortIntegers<unsigned char>;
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
    // Sized once and written in place: a call to grow it per key would cost
    // as much as the rest.
    m_keys.resize(m_fixedLengthSources.size());
    size_t kept = 0;
    bool isChanged = false;
    for (ETConversionlessSeekConditionDataSource* source : m_fixedLengthSources)
    {
        isChanged = source->RefreshFixedLengthKey() || isChanged;
        // Always exact: only a NULL equals no key.
        const DSIExtKeySegment& key = source->GetExactData();
        if (!key.IsNull())
        {
            m_keys[kept++] = key;
        }
    }
    m_keys.resize(kept);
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
