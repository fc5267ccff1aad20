#include "SQLEngine/ETree/Indexes/ETInSCG.h"

#include "DSI/IColumn.h"
#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "SQLEngine/DSIExtColumnCondition.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>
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

} // namespace

ETInSCG::ETInSCG(const IUseableIndexMetadata& in_index,
                 Support::AutoVector<ETSeekConditionDataSource>& io_equalitySources, uint16_t in_equalityColumnCount,
                 Support::AutoVector<ETSeekConditionDataSource>& io_inSources,
                 DSIExtCustomBehaviorProvider* in_provider)
    : ETSeekConditionGenerator(
          in_index, io_equalitySources,
          InSetCondition(InColumn(in_index, io_equalitySources, in_equalityColumnCount, io_inSources, in_provider))),
      m_inSources(std::move(io_inSources))
{
    DSI::IColumn& column = *in_index.GetIndexColumns()[in_equalityColumnCount];
    m_comparator =
        ETIndexComparator::CreateCellComparator(*column.GetMetadata(), *column.GetColumnMetadata(), in_provider);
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
    const ICellComparator& comparator = *m_comparator;
    std::sort(m_keys.begin(), m_keys.end(), [&comparator](const DSIExtKeySegment& in_left, const DSIExtKeySegment& in_right) {
        return comparator.Compare(static_cast<const unsigned char*>(in_left.m_data), in_left.m_length,
                                  static_cast<const unsigned char*>(in_right.m_data), in_right.m_length) < 0;
    });
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end(),
                             [&comparator](const DSIExtKeySegment& in_left, const DSIExtKeySegment& in_right) {
                                 return 0 == comparator.Compare(static_cast<const unsigned char*>(in_left.m_data),
                                                                in_left.m_length,
                                                                static_cast<const unsigned char*>(in_right.m_data),
                                                                in_right.m_length);
                             }),
                 m_keys.end());
    m_seekCondition.GetLastColumnCondition().GetAsColumnInSet().SetKeyData(m_keys, false);
    return ET_SEEK_CONDITION_CHANGED;
}

} // namespace SQLEngine
} // namespace Tavro
