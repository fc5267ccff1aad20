/*
 * Chooses which predicates an index can seek with and turns that choice into a generator of seek
 * conditions. GetPredicateUsagePlanForIndex walks the key columns in index order and picks one
 * predicate for each, stopping after the first that is neither an equality nor IS NULL.
 * CreateSeekConditionGenerator expects a plan of that shape: the leading equalities become data
 * sources, and LastColumnGenerator turns a closing range, IN, prefix or IS NOT NULL into the
 * condition on the last column. IsNarrowingConversion works from type metadata alone and decides
 * whether a range may be used on an index that cannot filter out nulls.
 */
#include "SQLEngine/Materializer/ETIndexSeekPlanner.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/Indexes/AEIndexablePredicate.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETSeekConditionGenerator.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Indexes/ETInSCG.h"
#include "SQLEngine/ETree/Indexes/ETRangeSCG.h"
#include "SQLEngine/ETree/Value/ETSeekConditionDataSource.h"
#include "SQLEngine/Indexes/AEEqualityPredicate.h"
#include "SQLEngine/Indexes/AEIndexUtilities.h"
#include "SQLEngine/Indexes/AEInIndexablePredicate.h"
#include "SQLEngine/Indexes/AEPrefixPredicate.h"
#include "SQLEngine/Indexes/AERangePredicate.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/SEColumnNumbers.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <initializer_list>

namespace Tavro {
namespace SQLEngine {

namespace {

bool IsOneOf(int16_t in_type, std::initializer_list<int16_t> in_types)
{
    return std::find(in_types.begin(), in_types.end(), in_type) != in_types.end();
}

bool IsExactNumeric(int16_t in_type)
{
    return IsOneOf(in_type, {SQL_NUMERIC, SQL_DECIMAL});
}

bool IsApproximateNumeric(int16_t in_type)
{
    return IsOneOf(in_type, {SQL_FLOAT, SQL_REAL, SQL_DOUBLE});
}

bool IsInteger(int16_t in_type)
{
    return IsOneOf(in_type, {SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT});
}

// Relies on the ODBC codes of the interval types being contiguous, from SQL_INTERVAL_YEAR to
// SQL_INTERVAL_MINUTE_TO_SECOND.
bool IsInterval(int16_t in_type)
{
    return (SQL_INTERVAL_YEAR <= in_type) && (in_type <= SQL_INTERVAL_MINUTE_TO_SECOND);
}

// Digits left of the decimal point: NUMERIC(11,2) gives 9, and a negative scale adds digits, so
// precision 5 with scale -2 gives 7. The result drops below zero when the scale exceeds the
// precision, as precision 2 with scale 5 gives -3, so callers must not treat it as unsigned.
int32_t IntegerDigits(const Support::SqlTypeMetadata& in_type)
{
    return static_cast<int32_t>(in_type.GetPrecision()) - in_type.GetScale();
}

// What an integer key column holds without loss: the largest interval
// leading precision and the most integer digits of an exact numeric value,
// and the narrower types it takes whole. Unbounded where only signedness
// decides.
struct IntegerTarget
{
    int16_t m_type;
    // Not consulted for an unsigned key, because IsNarrowingToInteger already calls every interval
    // narrowing there.
    uint64_t m_maxLeadingPrecision;
    // One digit fewer than the type's largest signed value has, so that every number of that
    // length fits: SQL_SMALLINT ends at 32767, hence 4 digits, because 99999 would not fit.
    int32_t m_maxIntegerDigits;
    // Source types whose whole range fits at either signedness; signed to unsigned is ruled out
    // before this list is read. A type is missing from its own list, so a change from unsigned to
    // signed SQL_INTEGER counts as narrowing.
    std::array<int16_t, 4> m_widerThan;
};

constexpr uint64_t UNBOUNDED_LEADING = UINT64_MAX;
// Fills the unused slots of m_widerThan so that all rows can share one array size.
constexpr int16_t NO_TYPE = 0;

constexpr std::array<IntegerTarget, 4> INTEGER_TARGETS = {{
    {SQL_TINYINT, 2, 2, {SQL_BIT, NO_TYPE, NO_TYPE, NO_TYPE}},
    {SQL_SMALLINT, 4, 4, {SQL_BIT, SQL_TINYINT, NO_TYPE, NO_TYPE}},
    {SQL_INTEGER, UNBOUNDED_LEADING, 9, {SQL_BIT, SQL_TINYINT, SQL_SMALLINT, NO_TYPE}},
    {SQL_BIGINT, UNBOUNDED_LEADING, 18, {SQL_BIT, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER}},
}};

// The integer digits an exact numeric key needs to hold every value of a
// type that is not exact numeric.
struct DigitsNeeded
{
    int16_t m_type;
    int32_t m_digits;
};

constexpr std::array<DigitsNeeded, 5> DIGITS_NEEDED = {{
    {SQL_BIT, 2},
    {SQL_TINYINT, 4},
    {SQL_SMALLINT, 6},
    {SQL_INTEGER, 11},
    {SQL_BIGINT, 21},
}};

// Expects the row whose m_type is the key's type. Intervals and exact numerics can be negative, so
// an unsigned key rejects them before digits are counted. For a signed SQL_INTEGER key,
// NUMERIC(11,2) has 9 integer digits and passes, while NUMERIC(12,2) has 10 and is narrowing.
bool IsNarrowingToInteger(const IntegerTarget& in_target, const Support::SqlTypeMetadata& in_from,
                          const Support::SqlTypeMetadata& in_to)
{
    const int16_t from = in_from.GetSqlType();
    if (IsInterval(from))
    {
        return in_to.IsUnsigned() || (in_from.GetLengthOrIntervalPrecision() > in_target.m_maxLeadingPrecision);
    }
    if (IsExactNumeric(from))
    {
        return in_to.IsUnsigned() || (IntegerDigits(in_from) > in_target.m_maxIntegerDigits);
    }
    // A negative value has no place in an unsigned key, however wide the key is.
    if (IsInteger(from) && !in_from.IsUnsigned() && in_to.IsUnsigned())
    {
        return true;
    }
    // Types outside the list, character types among them, count as narrowing.
    return std::find(in_target.m_widerThan.begin(), in_target.m_widerThan.end(), from) == in_target.m_widerThan.end();
}

bool IsNarrowingToApproximate(const Support::SqlTypeMetadata& in_from, const Support::SqlTypeMetadata& in_to)
{
    const int16_t from = in_from.GetSqlType();
    // Exact numerics can hold decimal fractions such as 0.1 that have no exact binary
    // floating-point form. Intervals get the same answer.
    if (IsInterval(from) || IsExactNumeric(from))
    {
        return true;
    }
    if (IsInteger(from) && !in_from.IsUnsigned() && in_to.IsUnsigned())
    {
        return false;
    }
    return !IsInteger(from);
}

bool IsNarrowingToExactNumeric(const Support::SqlTypeMetadata& in_from, const Support::SqlTypeMetadata& in_to)
{
    // A negative scale drops the low digits: with scale -2 the key holds whole hundreds, so the
    // integer 5 could not be kept.
    if (in_to.GetScale() < 0)
    {
        return true;
    }
    const int32_t digits = IntegerDigits(in_to);
    const int16_t from = in_from.GetSqlType();
    if (IsInterval(from))
    {
        // The clamp to 0 comes before the cast, since a negative digit count would turn into a
        // huge unsigned value and pass the test.
        return static_cast<uint64_t>(std::max(digits, 0)) < in_from.GetLengthOrIntervalPrecision();
    }
    // An SQL_INTEGER source needs 11 digits, so a DECIMAL(13,2) key passes with 11 and a
    // DECIMAL(12,2) key is narrowing with 10. A type without a row, such as a character type,
    // falls through and counts as narrowing.
    for (const DigitsNeeded& needed : DIGITS_NEEDED)
    {
        if (needed.m_type == from)
        {
            return digits < needed.m_digits;
        }
    }
    return true;
}

// A lower rank is the better predicate for a key column.
struct PredicateRank
{
    IndexablePredicateType m_type;
    int m_rank;
};

// Needs a row for every kind that AcceptedPredicates can put in a mask, because RankOf asserts
// when it finds none. The ranks are distinct, so two predicates tie on rank just when they are of
// the same kind.
constexpr std::array<PredicateRank, 6> PREDICATE_RANKS = {{
    {INDEXABLE_PRED_EQUALITY, 1},
    {INDEXABLE_PRED_IS_NULL, 2},
    {INDEXABLE_PRED_IN, 3},
    {INDEXABLE_PRED_PREFIX, 4},
    {INDEXABLE_PRED_RANGE, 5},
    {INDEXABLE_PRED_IS_NOT_NULL, 6},
}};

// The predicate kind a key column serves when the index takes the condition.
struct ConditionPredicate
{
    DSIExtColumnConditionType m_condition;
    IndexablePredicateType m_predicate;
};

// Equality and IS NULL have no row because AcceptedPredicates deals with them itself.
constexpr std::array<ConditionPredicate, 4> CONDITION_PREDICATES = {{
    {DSIEXT_COND_RANGE, INDEXABLE_PRED_RANGE},
    {DSIEXT_COND_IN_SET, INDEXABLE_PRED_IN},
    {DSIEXT_COND_NOT_NULL, INDEXABLE_PRED_IS_NOT_NULL},
    {DSIEXT_COND_PREFIX, INDEXABLE_PRED_PREFIX},
}};

int RankOf(IndexablePredicateType in_type)
{
    for (const PredicateRank& rank : PREDICATE_RANKS)
    {
        if (rank.m_type == in_type)
        {
            return rank.m_rank;
        }
    }
    TAVRO_ASSERT(false);
    return 0;
}

// Builds a mask with the bits of the predicate kinds that the index can use at one key position.
// Equality is taken as given for every index. in_key counts within the index and is not the
// column's number in the table.
uint32_t AcceptedPredicates(const IUseableIndexMetadata& in_index, uint16_t in_key)
{
    uint32_t mask = INDEXABLE_PRED_EQUALITY;
    if (in_index.CanSeekNull(in_key))
    {
        mask |= INDEXABLE_PRED_IS_NULL;
    }
    for (const ConditionPredicate& pair : CONDITION_PREDICATES)
    {
        if (in_index.SupportsColumnCondition(pair.m_condition, in_key))
        {
            mask |= pair.m_predicate;
        }
    }
    return mask;
}

// Without IS NOT NULL conditions an index would return the nulls of a
// one-sided range, so a range needs a bound that converts to the key
// without loss.
bool IsRangeEligible(const AERangePredicate& in_range, uint32_t in_mask, Support::SqlTypeMetadata& in_keyType)
{
    if (0 != (in_mask & INDEXABLE_PRED_IS_NOT_NULL))
    {
        return true;
    }
    // One suitable bound is enough, and a missing bound is null and skipped. For a signed
    // SQL_SMALLINT key, a range whose only bound is SQL_INTEGER is refused, but it is accepted if
    // the other end is a signed SQL_SMALLINT.
    for (const RangePredicateEndpoint* endpoint : {in_range.GetMinimum(), in_range.GetMaximum()})
    {
        if ((nullptr != endpoint) &&
            !ETIndexSeekPlanner::IsNarrowingConversion(*endpoint->GetValue()->GetMetadata(), in_keyType))
        {
            return true;
        }
    }
    return false;
}

// Compares two predicates that are both eligible for the same key column. Exclusion is looked at
// first and outweighs the kind: an equality listed in in_excluded loses to a range that is not
// listed.
bool Beats(AEIndexablePredicate* in_candidate, AEIndexablePredicate* in_best,
           const std::set<AEIndexablePredicate*>& in_excluded)
{
    const bool isCandidateExcluded = 0 != in_excluded.count(in_candidate);
    const bool isBestExcluded = 0 != in_excluded.count(in_best);
    if (isCandidateExcluded != isBestExcluded)
    {
        return isBestExcluded;
    }
    // Reached when both or neither are excluded. An equality with rank 1 then beats an IN with
    // rank 3.
    const int candidateRank = RankOf(in_candidate->GetPredicateType());
    const int bestRank = RankOf(in_best->GetPredicateType());
    if (candidateRank != bestRank)
    {
        return candidateRank < bestRank;
    }
    const bool isCandidateLoose = in_candidate->IsLessSelectiveThanParentBoolExprs();
    const bool isBestLoose = in_best->IsLessSelectiveThanParentBoolExprs();
    if (isCandidateLoose != isBestLoose)
    {
        return isCandidateLoose;
    }
    // std::less gives a total order even for pointers to unrelated objects, which the built-in
    // operator does not promise. The winner therefore does not depend on the order of the
    // predicates in the vector.
    return std::less<AEIndexablePredicate*>()(in_candidate, in_best);
}

// Returns null when no predicate fits the column. Exclusion is a preference and not a filter: an
// excluded predicate is still chosen when it is the only eligible one, since in_excluded is
// consulted just in Beats.
AEIndexablePredicate* BestPredicateForIndexColumn(AETable* in_table, uint16_t in_column, uint32_t in_mask,
                                                  const Support::AutoVector<AEIndexablePredicate>& in_predicates,
                                                  const std::set<AEIndexablePredicate*>& in_excluded)
{
    Support::SqlTypeMetadata* keyType = in_table->GetColumn(in_column)->GetMetadata();
    AEIndexablePredicate* best = nullptr;
    for (AEIndexablePredicate* predicate : in_predicates)
    {
        TAVRO_ASSERT(predicate);
        // The range test comes last, behind the check of the kind, so that GetAsRangePredicate is
        // called on ranges alone.
        const bool isEligible = (0 != (in_mask & predicate->GetPredicateType())) &&
                                (predicate->GetIndexedColumn() == std::make_pair<AERelationalExpr*, uint16_t>(
                                                                      in_table, static_cast<uint16_t>(in_column))) &&
                                ((INDEXABLE_PRED_RANGE != predicate->GetPredicateType()) ||
                                 IsRangeEligible(*predicate->GetAsRangePredicate(), in_mask, *keyType));
        if (isEligible && ((nullptr == best) || Beats(predicate, best, in_excluded)))
        {
            best = predicate;
        }
    }
    return best;
}

// These kinds pin the key to a single value, so a seek can go on to the next key column. A
// predicate of another kind has to be the last one in a plan.
bool IsKeyEquality(const AEIndexablePredicate& in_predicate)
{
    return (INDEXABLE_PRED_EQUALITY == in_predicate.GetPredicateType()) ||
           (INDEXABLE_PRED_IS_NULL == in_predicate.GetPredicateType());
}

using DataSources = Support::AutoVector<ETSeekConditionDataSource>;

// The type and data source of one end of a range: open without a bound.
std::pair<DSIExtRangeEndpointType, Support::AutoPtr<ETSeekConditionDataSource>>
RangeEndpoint(const RangePredicateEndpoint* in_endpoint, AERelationalExpr* in_relation, uint16_t in_column,
              ETMaterializer* in_materializer)
{
    if (nullptr == in_endpoint)
    {
        return {DSIEXT_ENDPOINT_OPEN, Support::AutoPtr<ETSeekConditionDataSource>()};
    }
    return {in_endpoint->IsInclusive() ? DSIEXT_ENDPOINT_INCLUSIVE : DSIEXT_ENDPOINT_EXCLUSIVE,
            ETIndexSeekPlanner::CreateSeekConditionDataSource(in_relation, in_column, in_endpoint->GetValue(),
                                                              in_materializer)};
}

// The generator of a plan whose last predicate is not an equality.
Support::AutoPtr<ETSeekConditionGenerator> LastColumnGenerator(AERelationalExpr* in_relation,
                                                               const IUseableIndexMetadata& in_index,
                                                               AEIndexablePredicate& in_last,
                                                               DataSources& io_equalities,
                                                               ETMaterializer* in_materializer)
{
    const uint16_t column = in_last.GetIndexedColumn().second;
    switch (in_last.GetPredicateType())
    {
    case INDEXABLE_PRED_RANGE:
    {
        // For c <= 5 the minimum is open with an empty data source, and the maximum is inclusive
        // with a source that supplies 5.
        const AERangePredicate& range = *in_last.GetAsRangePredicate();
        auto minimum = RangeEndpoint(range.GetMinimum(), in_relation, column, in_materializer);
        auto maximum = RangeEndpoint(range.GetMaximum(), in_relation, column, in_materializer);
        return Support::AutoPtr<ETSeekConditionGenerator>(
            new ETRangeSCG(in_index, io_equalities, minimum.first, std::move(minimum.second), maximum.first,
                           std::move(maximum.second)));
    }
    case INDEXABLE_PRED_IS_NOT_NULL:
        return Support::AutoPtr<ETSeekConditionGenerator>(new ETSeekConditionGenerator(
            in_index, io_equalities,
            Support::AutoPtr<DSIExtColumnCondition>(new DSIExtSimpleColumnCondition(DSIEXT_COND_NOT_NULL))));
    case INDEXABLE_PRED_IN:
    {
        // One data source for each listed value, built for the key column in the same way as the
        // value of an equality.
        DataSources values;
        for (AEValueExpr* value : in_last.GetAsInPredicate()->GetComparisonValues())
        {
            values.TakeOwnership(
                ETIndexSeekPlanner::CreateSeekConditionDataSource(in_relation, column, value, in_materializer)
                    .Detach());
        }
        // The equalities fill the key positions before the IN column, so their count is also that
        // column's zero-based position in the key: after two equalities it is 2.
        const uint16_t equalityCount = static_cast<uint16_t>(io_equalities.size());
        return Support::AutoPtr<ETSeekConditionGenerator>(
            new ETInSCG(in_index, io_equalities, equalityCount, values,
                        in_materializer->GetExecutorContext()->GetDataEngineContext()->GetCustomBehaviorProvider()));
    }
    // The prefix is taken straight from the predicate, without a data source and so without a
    // conversion at this point.
    case INDEXABLE_PRED_PREFIX:
        return Support::AutoPtr<ETSeekConditionGenerator>(new ETSeekConditionGenerator(
            in_index, io_equalities,
            Support::AutoPtr<DSIExtColumnCondition>(
                new DSIExtColumnPrefixCondition(in_last.GetAsPrefixPredicate()->GetPrefix()))));
    default:
        TAVRO_ABORT_INVALID_ENUM(in_last.GetPredicateType());
        return Support::AutoPtr<ETSeekConditionGenerator>();
    }
}

} // namespace

// Reads the plan in order, so element i must serve key position i, as
// GetPredicateUsagePlanForIndex delivers it. All predicates have to be on
// in_indexedRelationalExpr. An empty plan throws.
Support::AutoPtr<ETSeekConditionGenerator>
ETIndexSeekPlanner::CreateSeekConditionGenerator(AERelationalExpr* in_indexedRelationalExpr,
                                                 const IUseableIndexMetadata& in_index,
                                                 const std::vector<AEIndexablePredicate*>& in_plan,
                                                 ETMaterializer* in_materializer)
{
    TAVRO_ASSERT(in_indexedRelationalExpr);
    TAVRO_ASSERT(in_materializer);
    if (in_plan.empty())
    {
        SETHROW_INVALID_ARG();
    }
    DataSources equalities;
    for (auto it = in_plan.begin(); it != in_plan.end(); ++it)
    {
        AEIndexablePredicate* predicate = *it;
        TAVRO_ASSERT(predicate);
        TAVRO_ASSERT(predicate->GetIndexedColumn().first == in_indexedRelationalExpr);
        if (INDEXABLE_PRED_EQUALITY == predicate->GetPredicateType())
        {
            equalities.TakeOwnership(CreateSeekConditionDataSource(in_indexedRelationalExpr,
                                                                   predicate->GetIndexedColumn().second,
                                                                   predicate->GetAsEqualityPredicate()->GetComparisonValue(),
                                                                   in_materializer)
                                         .Detach());
        }
        else if (INDEXABLE_PRED_IS_NULL == predicate->GetPredicateType())
        {
            // The null entry stands for a null key value and keeps later sources in line with
            // their key positions: a = 1 AND b IS NULL AND c = 2 gives a source, null, and a
            // source.
            equalities.TakeOwnership(nullptr);
        }
        else
        {
            // Whatever followed this predicate would be lost in the return below, so it has to be
            // the last.
            TAVRO_ASSERT((it + 1) == in_plan.end());
            return LastColumnGenerator(in_indexedRelationalExpr, in_index, *predicate, equalities, in_materializer);
        }
    }
    // Reached when the plan holds nothing but equalities and IS NULL, so there is no separate
    // condition for a last column.
    return Support::AutoPtr<ETSeekConditionGenerator>(
        new ETSeekConditionGenerator(in_index, equalities, Support::AutoPtr<DSIExtColumnCondition>()));
}

Support::AutoPtr<ETSeekConditionDataSource>
ETIndexSeekPlanner::CreateSeekConditionDataSource(AERelationalExpr* in_indexedRelationalExpr, uint16_t in_indexedColumn,
                                                  AEValueExpr* in_comparisonValue, ETMaterializer* in_materializer)
{
    TAVRO_ASSERT(in_indexedRelationalExpr);
    TAVRO_ASSERT(in_materializer);
    TAVRO_ASSERT(in_comparisonValue);
    TAVRO_ASSERT(SE_INVALID_COLUMN_NUMBER != in_indexedColumn);
    // The seek needs the value before it can read the indexed relation, so the value may come from
    // constants or other relations but not from that relation itself.
    TAVRO_ASSERT(!AETreeSearcher::IsRelationReferencedInSubTree(in_indexedRelationalExpr, in_comparisonValue));
    Support::SharedPtr<ETValueExpr> value = in_materializer->MaterializeValueExpr(in_comparisonValue);
    Support::SqlTypeMetadata* keyType = in_indexedRelationalExpr->GetColumn(in_indexedColumn)->GetMetadata();
    Support::SqlTypeMetadata* valueType = in_comparisonValue->GetMetadata();
    DSIExtExecutorContext& context = *in_materializer->GetExecutorContext();
    // Read as the data engine context reads the switch for the connection.
    const bool emptyStringIsNull = context.GetDataEngineContext()->IsEmptyStringNull();
    Support::AutoPtr<ETSeekConditionDataSource> source;
    // With equal metadata the value is used in its own type; otherwise the converting source
    // brings it to the key's type and reports through the warning listener.
    if (ETMaterializerUtils::IsMetadataEqual(*keyType, *valueType, false))
    {
        source.Attach(new ETConversionlessSeekConditionDataSource(value, valueType, emptyStringIsNull));
    }
    else
    {
        // Predicates have to be limited to supported conversions before they reach a plan.
        TAVRO_ASSERT(AEIndexUtilities::IsSupportedConversionForIndexing(*valueType, *keyType));
        source.Attach(new ETConvertingSeekConditionDataSource(value, in_comparisonValue, keyType,
                                                              context.GetWarningListener(), emptyStringIsNull));
    }
    source->RegisterDependencies(in_comparisonValue, in_indexedRelationalExpr);
    return source;
}

// Returns whether the index can be used and leaves the plan empty when it cannot. The plan's
// pointers refer to elements of in_predicates, which must outlive it. For an index on a, b and c
// that takes ranges, the predicates a = 1, b > 5 and c = 7 give the plan a = 1, b > 5; c = 7 is
// left out.
bool ETIndexSeekPlanner::GetPredicateUsagePlanForIndex(AETable* in_table, const IUseableIndexMetadata& in_index,
                                                       const Support::AutoVector<AEIndexablePredicate>& in_predicates,
                                                       const std::set<AEIndexablePredicate*>& in_excluded,
                                                       std::vector<AEIndexablePredicate*>& out_usagePlan)
{
    TAVRO_ASSERT(in_table);
    out_usagePlan.clear();
    const std::vector<DSI::IColumn*>& keys = in_index.GetIndexColumns();
    // Key positions are cast to uint16_t below, so the number of keys has to fit that type.
    TAVRO_ASSERT(keys.size() <= UINT16_MAX);
    for (size_t key = 0; key < keys.size(); ++key)
    {
        TAVRO_ASSERT(keys[key]);
        const uint16_t position = static_cast<uint16_t>(key);
        // The index names its keys as column objects while predicates name theirs by number in the
        // table, so each key is translated first.
        const uint16_t column = FindIndexOfColumn(*keys[key], *in_table->GetTable());
        AEIndexablePredicate* best = BestPredicateForIndexColumn(
            in_table, column, AcceptedPredicates(in_index, position), in_predicates, in_excluded);
        if (nullptr == best)
        {
            // A gap after the first key is acceptable if the index can seek on leading keys: for
            // an index on a and b with a predicate on a alone, the plan is then just that
            // predicate. Otherwise the whole plan is dropped. A gap at the first key means the
            // index cannot be used.
            if ((key > 0) && in_index.CanSeekOnKeyPrefix())
            {
                return true;
            }
            out_usagePlan.clear();
            return false;
        }
        out_usagePlan.push_back(best);
        // The generator takes one predicate of this sort and takes it last, so later keys are
        // ignored even if they have predicates.
        if (!IsKeyEquality(*best))
        {
            return true;
        }
    }
    // Each pass that did not return has added exactly one predicate.
    TAVRO_ASSERT(out_usagePlan.size() == keys.size());
    return true;
}

// Looks for the same object among all columns before comparing a single name, so that a column of
// the table is found by identity even if an earlier one shares its name. Throws when neither
// search finds a match.
uint16_t ETIndexSeekPlanner::FindIndexOfColumn(DSI::IColumn& in_column, DSIExtResultSet& in_table)
{
    DSI::IColumns* columns = in_table.GetSelectColumns();
    const uint16_t count = columns->GetColumnCount();
    // A driver's index usually names the table's own column objects.
    for (uint16_t column = 0; column < count; ++column)
    {
        if (columns->GetColumn(column) == &in_column)
        {
            return column;
        }
    }
    // Names are the fallback for an index that describes its keys with column objects of its own.
    Support::tavro_wstring name;
    in_column.GetName(name);
    Support::tavro_wstring candidate;
    for (uint16_t column = 0; column < count; ++column)
    {
        columns->GetColumn(column)->GetName(candidate);
        if (candidate == name)
        {
            return column;
        }
    }
    SETHROW_INVALID_ARG();
}

// The order of the checks matters to the helpers. Exact to exact and all approximate sources are
// settled before the helpers run, so IsNarrowingToExactNumeric does not see an exact numeric
// source and IsNarrowingToApproximate does not see an approximate one.
bool ETIndexSeekPlanner::IsNarrowingConversion(const Support::SqlTypeMetadata& in_from,
                                               const Support::SqlTypeMetadata& in_to)
{
    const int16_t from = in_from.GetSqlType();
    const int16_t to = in_to.GetSqlType();
    if (IsExactNumeric(from) && IsExactNumeric(to))
    {
        return (IntegerDigits(in_from) > IntegerDigits(in_to)) &&
               ((in_to.GetScale() >= 0) || (in_from.GetScale() <= in_to.GetScale()));
    }
    // Type and signedness settle it here; exact numerics, where the digits matter, were handled
    // above.
    if ((from == to) && (in_from.IsUnsigned() == in_to.IsUnsigned()))
    {
        return false;
    }
    // Type or signedness differs at this point, so even SQL_REAL to SQL_DOUBLE counts as
    // narrowing.
    if (IsApproximateNumeric(from))
    {
        return true;
    }
    if (SQL_BIT == to)
    {
        return true;
    }
    for (const IntegerTarget& target : INTEGER_TARGETS)
    {
        if (target.m_type == to)
        {
            return IsNarrowingToInteger(target, in_from, in_to);
        }
    }
    if (IsApproximateNumeric(to))
    {
        return IsNarrowingToApproximate(in_from, in_to);
    }
    if (IsExactNumeric(to))
    {
        return IsNarrowingToExactNumeric(in_from, in_to);
    }
    // Character, binary, date and time, interval and GUID keys.
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
