#include "SQLEngine/ETree/Indexes/ETInSCG.h"

#include "DSI/IColumn.h"
#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "SQLEngine/ETCellComparators.h"
#include "SQLEngine/DSIExtColumnCondition.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>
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
void SortByComparator(std::vector<DSIExtKeySegment>& io_keys, ETInSCG::OrderedKeys&,
                      const ICellComparator& in_comparator)
{
    std::sort(io_keys.begin(), io_keys.end(),
              [&in_comparator](const DSIExtKeySegment& in_left, const DSIExtKeySegment& in_right) {
                  return in_comparator.Compare(BytesOf(in_left), in_left.m_length, BytesOf(in_right),
                                               in_right.m_length) < 0;
              });
    io_keys.erase(std::unique(io_keys.begin(), io_keys.end(),
                              [&in_comparator](const DSIExtKeySegment& in_left, const DSIExtKeySegment& in_right) {
                                  return 0 == in_comparator.Compare(BytesOf(in_left), in_left.m_length,
                                                                    BytesOf(in_right), in_right.m_length);
                              }),
                  io_keys.end());
}

// The key's integer as an unsigned number of the same order.
template <typename T>
uint64_t OrderOf(const DSIExtKeySegment& in_key)
{
    T value;
    std::memcpy(&value, in_key.m_data, sizeof(value));
    if (std::is_signed<T>::value)
    {
        return static_cast<uint64_t>(static_cast<int64_t>(value)) ^ (uint64_t(1) << 63);
    }
    return static_cast<uint64_t>(value);
}

// The same order for keys the engine's comparator of an integer type
// compares: that order is the type's less-than, so the keys are sorted as
// plain numbers kept beside them, without a call or a load per comparison.
template <typename T>
void SortIntegers(std::vector<DSIExtKeySegment>& io_keys, ETInSCG::OrderedKeys& io_ordered, const ICellComparator&)
{
    io_ordered.clear();
    for (const DSIExtKeySegment& key : io_keys)
    {
        io_ordered.emplace_back(OrderOf<T>(key), key);
    }
    // Equal keys hold the same bytes: whichever is kept seeks the same.
    std::sort(io_ordered.begin(), io_ordered.end(),
              [](const ETInSCG::OrderedKey& in_left, const ETInSCG::OrderedKey& in_right) {
                  return in_left.first < in_right.first;
              });
    io_keys.clear();
    for (size_t i = 0; i < io_ordered.size(); ++i)
    {
        if ((0 == i) || (io_ordered[i - 1].first != io_ordered[i].first))
        {
            io_keys.push_back(io_ordered[i].second);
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

using KeySorter = void (*)(std::vector<DSIExtKeySegment>&, ETInSCG::OrderedKeys&, const ICellComparator&);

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

} // namespace

ETInSCG::ETInSCG(const IUseableIndexMetadata& in_index,
                 Support::AutoVector<ETSeekConditionDataSource>& io_equalitySources, uint16_t in_equalityColumnCount,
                 Support::AutoVector<ETSeekConditionDataSource>& io_inSources,
                 DSIExtCustomBehaviorProvider* in_provider)
    : ETSeekConditionGenerator(
          in_index, io_equalitySources,
          InSetCondition(InColumn(in_index, io_equalitySources, in_equalityColumnCount, io_inSources, in_provider))),
      m_inSources(std::move(io_inSources)),
      m_sortKeys(nullptr)
{
    DSI::IColumn& column = *in_index.GetIndexColumns()[in_equalityColumnCount];
    m_comparator =
        ETIndexComparator::CreateCellComparator(*column.GetMetadata(), *column.GetColumnMetadata(), in_provider);
    m_sortKeys = SorterFor(*m_comparator);
    m_keys.reserve(m_inSources.size());
    for (size_t i = 0; i < m_inSources.size(); ++i)
    {
        AppendChild(m_inSources[i]->GetValueExpr());
    }
}

ETInSCG::~ETInSCG() = default;

ETSeekConditionStatus ETInSCG::UpdateLastColumnConditionData()
{
    m_keys.clear();
    bool isChanged = false;
    for (size_t i = 0; i < m_inSources.size(); ++i)
    {
        ETSeekConditionDataSource& source = *m_inSources[i];
        ETSeekConditionDataConversionStatus status = ET_SEEK_DATA_EXACT;
        isChanged = source.UpdateData(status) || isChanged;
        // A NULL, or a value the key type cannot hold exactly, equals no key.
        if ((ET_SEEK_DATA_EXACT == status) && !source.GetData().IsNull())
        {
            m_keys.push_back(source.GetData());
        }
    }
    if (m_keys.empty())
    {
        return ET_SEEK_CONDITION_NO_MATCH;
    }
    if (!isChanged)
    {
        return ET_SEEK_CONDITION_UNCHANGED;
    }
    m_sortKeys(m_keys, m_orderedKeys, *m_comparator);
    m_seekCondition.GetLastColumnCondition().GetAsColumnInSet().SetKeyData(m_keys, false);
    return ET_SEEK_CONDITION_CHANGED;
}

} // namespace SQLEngine
} // namespace Tavro
