#pragma once

#include "SQLEngine/DSIExtColumnCondition.h"
#include "SQLEngine/ETSeekConditionGenerator.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// A seek whose key column after the equality keys lies between an optional
// minimum and an optional maximum. A bound whose value the key type cannot
// hold exactly is moved to the nearest key that keeps the same rows; a
// range without either bound becomes the NOT NULL condition.
class ETRangeSCG : public ETSeekConditionGenerator
{
public:
    // A bound's source is present exactly when its type is not open (else
    // the invalid-argument error).
    ETRangeSCG(const IUseableIndexMetadata& in_index,
               Support::AutoVector<ETSeekConditionDataSource>& io_equalitySources,
               DSIExtRangeEndpointType in_minimumType, Support::AutoPtr<ETSeekConditionDataSource> in_minimumSource,
               DSIExtRangeEndpointType in_maximumType, Support::AutoPtr<ETSeekConditionDataSource> in_maximumSource);
    ~ETRangeSCG() override;

    // The range condition of the index column; the invalid-argument error
    // when the index takes no range there or has no such column.
    static Support::AutoPtr<DSIExtColumnRangeCondition> CreateRangeCondition(const IUseableIndexMetadata& in_index,
                                                                             uint16_t in_column,
                                                                             DSIExtRangeEndpointType in_minimumType,
                                                                             DSIExtRangeEndpointType in_maximumType);

    // Errors name "UpdateRangeData".
    ETSeekConditionStatus UpdateLastColumnConditionData() override;

private:
    // One bound as the seek uses it.
    struct Bound
    {
        bool m_isPresent;
        DSIExtRangeEndpointType m_type;
        DSIExtKeySegment m_key;
    };

    // Takes the installed condition back into its member.
    void TakeBackCondition();
    // Refreshes the minimum or maximum; false for no match. out_isChanged
    // says whether the source fetched a new value.
    static bool UpdateBound(DSIExtRangeEndpointType in_type, ETSeekConditionDataSource* in_source, bool in_isMinimum,
                            Bound& out_bound, bool& out_isChanged);
    void InstallRange(const Bound& in_minimum, const Bound& in_maximum);

    const DSIExtRangeEndpointType m_minimumType;
    Support::AutoPtr<ETSeekConditionDataSource> m_minimumDataSource;
    const DSIExtRangeEndpointType m_maximumType;
    Support::AutoPtr<ETSeekConditionDataSource> m_maximumDataSource;
    Support::AutoPtr<DSIExtColumnCondition> m_notNullCondition;
    Support::AutoPtr<DSIExtColumnCondition> m_rangeCondition;
};

} // namespace SQLEngine
} // namespace Tavro
