#include "SQLEngine/ETree/Indexes/ETRangeSCG.h"

#include "DSI/IColumn.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Indexes/ETRangeSCG.cpp";
const char* const UPDATE_RANGE_DATA = "UpdateRangeData";

uint16_t ColumnAfter(const Support::AutoVector<ETSeekConditionDataSource>& in_equalitySources)
{
    // The seek condition refuses more key columns than 16 bits count.
    return static_cast<uint16_t>(in_equalitySources.size());
}

// A bound's source is there exactly when the bound is.
void CheckBound(DSIExtRangeEndpointType in_type, const Support::AutoPtr<ETSeekConditionDataSource>& in_source)
{
    if ((DSIEXT_ENDPOINT_OPEN == in_type) != in_source.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

Support::AutoPtr<DSIExtColumnCondition> AsCondition(Support::AutoPtr<DSIExtColumnRangeCondition> in_condition)
{
    return Support::AutoPtr<DSIExtColumnCondition>(in_condition.Detach());
}

} // namespace

Support::AutoPtr<DSIExtColumnRangeCondition> ETRangeSCG::CreateRangeCondition(const IUseableIndexMetadata& in_index,
                                                                              uint16_t in_column,
                                                                              DSIExtRangeEndpointType in_minimumType,
                                                                              DSIExtRangeEndpointType in_maximumType)
{
    if (!in_index.SupportsColumnCondition(DSIEXT_COND_RANGE, in_column))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    const std::vector<DSI::IColumn*>& columns = in_index.GetIndexColumns();
    if ((in_column >= columns.size()) || (nullptr == columns[in_column]))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return Support::AutoPtr<DSIExtColumnRangeCondition>(
        new DSIExtColumnRangeCondition(*columns[in_column]->GetMetadata(), in_minimumType, in_maximumType));
}

ETRangeSCG::ETRangeSCG(const IUseableIndexMetadata& in_index,
                       Support::AutoVector<ETSeekConditionDataSource>& io_equalitySources,
                       DSIExtRangeEndpointType in_minimumType,
                       Support::AutoPtr<ETSeekConditionDataSource> in_minimumSource,
                       DSIExtRangeEndpointType in_maximumType,
                       Support::AutoPtr<ETSeekConditionDataSource> in_maximumSource)
    : ETSeekConditionGenerator(
          in_index, io_equalitySources,
          AsCondition(CreateRangeCondition(in_index, ColumnAfter(io_equalitySources), in_minimumType, in_maximumType))),
      m_minimumType(in_minimumType),
      m_minimumDataSource(std::move(in_minimumSource)),
      m_maximumType(in_maximumType),
      m_maximumDataSource(std::move(in_maximumSource))
{
    CheckBound(m_minimumType, m_minimumDataSource);
    CheckBound(m_maximumType, m_maximumDataSource);
    m_notNullCondition.Attach(new DSIExtSimpleColumnCondition(DSIEXT_COND_NOT_NULL));
    if (!m_minimumDataSource.IsNull())
    {
        AppendChild(m_minimumDataSource->GetValueExpr());
    }
    if (!m_maximumDataSource.IsNull())
    {
        AppendChild(m_maximumDataSource->GetValueExpr());
    }
}

ETRangeSCG::~ETRangeSCG() = default;

void ETRangeSCG::TakeBackCondition()
{
    if (!m_seekCondition.HasLastColumnCondition())
    {
        return;
    }
    Support::AutoPtr<DSIExtColumnCondition> condition = m_seekCondition.TakeLastColumnCondition();
    switch (condition->GetConditionType())
    {
    case DSIEXT_COND_RANGE:
        m_rangeCondition = std::move(condition);
        break;
    case DSIEXT_COND_NOT_NULL:
        m_notNullCondition = std::move(condition);
        break;
    default:
        SETHROW_INVALID_OPR_IN(UPDATE_RANGE_DATA, SOURCE);
    }
}

namespace {

// A maximum meets the statuses of a minimum mirrored: a value below every key
// of the type is for a maximum what a value above every key is for a
// minimum, and a value rounded down moves a maximum's key in as a value
// rounded up moves a minimum's.
ETSeekConditionDataConversionStatus Mirrored(ETSeekConditionDataConversionStatus in_status)
{
    switch (in_status)
    {
    case ET_SEEK_DATA_BELOW_RANGE:
        return ET_SEEK_DATA_ABOVE_RANGE;
    case ET_SEEK_DATA_ABOVE_RANGE:
        return ET_SEEK_DATA_BELOW_RANGE;
    case ET_SEEK_DATA_ROUNDED_DOWN:
        return ET_SEEK_DATA_ROUNDED_UP;
    case ET_SEEK_DATA_ROUNDED_UP:
        return ET_SEEK_DATA_ROUNDED_DOWN;
    default:
        return in_status;
    }
}

} // namespace

bool ETRangeSCG::UpdateBound(DSIExtRangeEndpointType in_type, ETSeekConditionDataSource* in_source, bool in_isMinimum,
                             Bound& out_bound, bool& out_isChanged)
{
    out_bound = Bound{false, DSIEXT_ENDPOINT_OPEN, DSIExtKeySegment()};
    if (DSIEXT_ENDPOINT_OPEN == in_type)
    {
        return true;
    }
    ETSeekConditionDataConversionStatus status = ET_SEEK_DATA_EXACT;
    out_isChanged = in_source->UpdateData(status);
    // Decided as for a minimum.
    switch (in_isMinimum ? status : Mirrored(status))
    {
    case ET_SEEK_DATA_EXACT:
        if (in_source->GetData().IsNull())
        {
            return false;
        }
        out_bound = Bound{true, in_type, in_source->GetData()};
        return true;
    case ET_SEEK_DATA_BELOW_RANGE:
        // Every key of the type lies beyond the bound.
        return true;
    case ET_SEEK_DATA_ABOVE_RANGE:
        return false;
    case ET_SEEK_DATA_ROUNDED_DOWN:
        // The value lies past the key: the key itself is out.
        out_bound = Bound{true, DSIEXT_ENDPOINT_EXCLUSIVE, in_source->GetData()};
        return true;
    case ET_SEEK_DATA_ROUNDED_UP:
        out_bound = Bound{true, DSIEXT_ENDPOINT_INCLUSIVE, in_source->GetData()};
        return true;
    default:
        SETHROW_INVALID_OPR_IN(UPDATE_RANGE_DATA, SOURCE);
    }
}

void ETRangeSCG::InstallRange(const Bound& in_minimum, const Bound& in_maximum)
{
    DSIExtColumnRangeCondition& range = m_rangeCondition->GetAsColumnRange();
    // Bounded ends are set first: an end may not be opened while the other
    // still is.
    if (in_minimum.m_isPresent)
    {
        range.SetMinimumType(in_minimum.m_type);
        range.SetMinimumSegment(in_minimum.m_key, false);
    }
    if (in_maximum.m_isPresent)
    {
        range.SetMaximumType(in_maximum.m_type);
        range.SetMaximumSegment(in_maximum.m_key, false);
    }
    else
    {
        range.SetMaximumType(DSIEXT_ENDPOINT_OPEN);
    }
    if (!in_minimum.m_isPresent)
    {
        range.SetMinimumType(DSIEXT_ENDPOINT_OPEN);
    }
    m_seekCondition.SetLastColumnCondition(std::move(m_rangeCondition));
}

ETSeekConditionStatus ETRangeSCG::UpdateLastColumnConditionData()
{
    TakeBackCondition();
    Bound minimum{};
    Bound maximum{};
    bool isMinimumChanged = false;
    bool isMaximumChanged = false;
    if (!UpdateBound(m_minimumType, m_minimumDataSource.Get(), true, minimum, isMinimumChanged) ||
        !UpdateBound(m_maximumType, m_maximumDataSource.Get(), false, maximum, isMaximumChanged))
    {
        return ET_SEEK_CONDITION_NO_MATCH;
    }
    const ETSeekConditionStatus result =
        (isMinimumChanged || isMaximumChanged) ? ET_SEEK_CONDITION_CHANGED : ET_SEEK_CONDITION_UNCHANGED;
    if (!minimum.m_isPresent && !maximum.m_isPresent)
    {
        // An unbounded range admits every value but NULL.
        m_seekCondition.SetLastColumnCondition(std::move(m_notNullCondition));
    }
    else
    {
        InstallRange(minimum, maximum);
    }
    return result;
}

} // namespace SQLEngine
} // namespace Tavro
