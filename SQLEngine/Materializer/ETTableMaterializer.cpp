/*
 * Chooses how a table is read and builds the node that does it. Materialize first tries the
 * indexes, if the engine switch allows, and otherwise falls back to a cached or plain table read.
 * AttemptPushDown lists the usable indexes, sorts them, and either returns a single index that
 * holds every needed column or combines index seeks into one bookmark source that fetches the
 * table's rows. A PushedDownFilterManager carries the state between the steps: each seek marks the
 * predicates it satisfies, and later plans are made without them.
 */
#include "SQLEngine/Materializer/ETTableMaterializer.h"

#include "DSI/IColumns.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtIndex.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/ETSeekConditionGenerator.h"
#include "SQLEngine/ETSortedBookmarkSource.h"
#include "SQLEngine/ETree/BookmarkSources/ETBookmarkSourceIntersection.h"
#include "SQLEngine/ETree/BookmarkSources/ETCachedBookmarkSource.h"
#include "SQLEngine/ETree/BookmarkSources/ETIndexBookmarkSource.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETScreeningPredicate.h"
#include "SQLEngine/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/ETree/Relational/ETIndexedTable.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/Indexes/AEIndexablePredicate.h"
#include "SQLEngine/Materializer/ETIndexSeekPlanner.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerSettings.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Materializer/ProspectiveIndexUsageInfo.h"
#include "SQLEngine/Materializer/PushedDownFilterManager.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <set>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// The bit of a DML support value that lets an index be combined with others
// and be used when an updated column is one of its keys.
constexpr uint32_t DML_SUPPORT_COMBINED = 2;

bool IsDmlTarget(const AETable& in_table)
{
    return in_table.IsUpdate() || in_table.IsUpsert() || in_table.IsDelete();
}

// The index's support for the DML kind the table is the target of.
uint32_t DmlSupportOf(const AETable& in_table, const IUseableIndexMetadata& in_index)
{
    // Meant for DML targets only: a table that is neither updated nor upserted falls through to
    // the delete support.
    if (in_table.IsUpdate())
    {
        return in_index.GetUpdateSupport();
    }
    if (in_table.IsUpsert())
    {
        // For UPSERT the value 1 alone does not allow use.
        return in_index.GetUpsertSupport() & ~1u;
    }
    return in_index.GetDeleteSupport();
}

bool IncludesAllNeededColumns(AETable& in_table, const std::set<uint16_t>& in_included)
{
    DSIExtResultSet& resultSet = *in_table.GetTable();
    const uint16_t count = resultSet.GetSelectColumns()->GetColumnCount();
    for (uint16_t column = 0; column < count; ++column)
    {
        // An upsert needs every column, whatever the result set says. With three columns of which
        // 0 and 2 are needed, an index including {0, 2} is enough for a query but not for an
        // upsert, which lacks column 1.
        const bool isNeeded = in_table.IsUpsert() || resultSet.GetDataNeeded(column);
        if (isNeeded && (0 == in_included.count(column)))
        {
            return false;
        }
    }
    return true;
}

// The columns of the table the subtree reads, added to io_columns. A plain
// recursion: conditions are shallow, and a walker would allocate per call.
void CollectTableColumns(AETable* in_table, AENode* in_node, std::set<uint16_t>& io_columns)
{
    TAVRO_ASSERT(in_node);
    if (AE_NT_VX_COLUMN == in_node->GetNodeType())
    {
        AEColumn* column = in_node->GetAsValueExpr()->GetAsColumn();
        if (column->GetNamedRelationalExpr() == in_table)
        {
            io_columns.insert(column->GetColumnNum());
        }
    }
    for (size_t child = 0; child < in_node->GetChildCount(); ++child)
    {
        CollectTableColumns(in_table, in_node->GetChild(child), io_columns);
    }
}

// The offered expressions the entries of the index can evaluate alone,
// given the table columns each reads.
std::vector<AEBooleanExpr*> ScreeningPredicatesOf(const std::set<uint16_t>& in_included,
                                                  const std::vector<AEBooleanExpr*>& in_expressions,
                                                  const std::vector<std::set<uint16_t>>& in_columnsRead)
{
    std::vector<AEBooleanExpr*> screening;
    for (size_t position = 0; position < in_expressions.size(); ++position)
    {
        const std::set<uint16_t>& columns = in_columnsRead[position];
        // std::includes needs both ranges sorted, which std::set guarantees. With {0, 2, 5}
        // included, an expression reading {2, 5} is taken and one reading {2, 3} is not. One that
        // reads no column of this table is left out, though the empty set would pass the range
        // test.
        if (!columns.empty() &&
            std::includes(in_included.begin(), in_included.end(), columns.begin(), columns.end()))
        {
            screening.push_back(in_expressions[position]);
        }
    }
    return screening;
}

// Whether the bookmarks of a seek must be collected before rows change: a
// DML target whose updated columns include a key of the index.
bool MustCacheBookmarks(AETable& in_table, const IUseableIndexMetadata& in_index)
{
    // Changing a key while a seek is still running can move the row within the index, so that the
    // seek meets it again or misses it. Only an index with the combined bit gets as far as the
    // comparison of keys.
    if (!IsDmlTarget(in_table) || (0 == (DmlSupportOf(in_table, in_index) & DML_SUPPORT_COMBINED)))
    {
        return false;
    }
    const std::set<uint16_t>& updated = in_table.GetUpdatedColumnIndexes();
    for (DSI::IColumn* key : in_index.GetIndexColumns())
    {
        if (0 != updated.count(ETIndexSeekPlanner::FindIndexOfColumn(*key, *in_table.GetTable())))
        {
            // The answer belongs to the index and not to the key, so the first updated key settles
            // it.
            return in_index.MustCacheBookmarksForUpdate();
        }
    }
    return false;
}

bool IsServedAlready(const PushedDownFilterManager& in_manager, const std::vector<AEIndexablePredicate*>& in_plan)
{
    // An empty plan counts as served too, since all_of holds for an empty range.
    return std::all_of(in_plan.begin(), in_plan.end(), [&in_manager](AEIndexablePredicate* in_predicate) {
        return in_manager.IsSatisfiedOrUsed(in_predicate);
    });
}

// The candidate's screening predicates that no predicate of the plan stands
// for, in their order.
std::vector<AEBooleanExpr*> RemainingScreeningPredicates(const ProspectiveIndexUsageInfo& in_candidate,
                                                         const std::vector<AEIndexablePredicate*>& in_plan)
{
    // An expression that any planned predicate came from is already enforced by the seek and need
    // not be tested again on each index entry.
    std::set<AEBooleanExpr*> planned;
    for (AEIndexablePredicate* predicate : in_plan)
    {
        planned.insert(predicate->GetParentBooleanExprs().begin(), predicate->GetParentBooleanExprs().end());
    }
    std::vector<AEBooleanExpr*> remaining;
    for (AEBooleanExpr* expression : in_candidate.GetScreeningPredicates())
    {
        if (0 == planned.count(expression))
        {
            remaining.push_back(expression);
        }
    }
    return remaining;
}

std::vector<AEIndexablePredicate*> PlanOf(AETable* in_table, const IUseableIndexMetadata& in_index,
                                          const PushedDownFilterManager& in_manager,
                                          const std::set<AEIndexablePredicate*>& in_excluded, bool& out_hasPlan)
{
    std::vector<AEIndexablePredicate*> plan;
    out_hasPlan = ETIndexSeekPlanner::GetPredicateUsagePlanForIndex(in_table, in_index,
                                                                   in_manager.GetIndexablePredicates(), in_excluded,
                                                                   plan);
    return plan;
}

// The bookmarks of the index seek as the walk combines them: sorted when
// the engine may sort them and they do not come sorted, else collected
// first when they must be.
Support::AutoPtr<ETBookmarkSource> WrapBookmarkSource(DSIExtExecutorContext& in_context,
                                                      Support::AutoPtr<ETIndexBookmarkSource> in_source,
                                                      bool in_canSortBookmarks, bool in_mustCache)
{
    const bool compress = ETMaterializerSettings::ShouldCompress(in_context);
    // IsSorted has to be asked before Detach empties in_source. Sorting takes precedence over
    // caching: a source that gets the sorting wrapper is not given the caching one as well, even
    // when in_mustCache is set.
    if (in_canSortBookmarks && !in_source->IsSorted())
    {
        return Support::AutoPtr<ETBookmarkSource>(
            new ETSortedBookmarkSource(in_context, Support::AutoPtr<ETBookmarkSource>(in_source.Detach()), compress));
    }
    if (in_mustCache)
    {
        return Support::AutoPtr<ETBookmarkSource>(
            new ETCachedBookmarkSource(in_context, Support::AutoPtr<ETBookmarkSource>(in_source.Detach()), compress));
    }
    return Support::AutoPtr<ETBookmarkSource>(in_source.Detach());
}

// Whether the table lies in a correlated subquery, which reads it again for
// every row of the enclosing query.
bool IsReadPerOuterRow(const AENode& in_table)
{
    // The walk goes on to the root, because an uncorrelated subquery may itself lie inside a
    // correlated one, and then the table still counts as read per outer row.
    for (AENode* node = in_table.GetParent(); nullptr != node; node = node->GetParent())
    {
        switch (node->GetNodeType())
        {
        case AE_NT_RX_SUBQUERY:
            if (node->GetAsRelationalExpr()->GetAsSubQuery()->IsCorrelated())
            {
                return true;
            }
            break;
        case AE_NT_VX_SUBQUERY:
            if (static_cast<AEValueSubQuery*>(node->GetAsValueExpr())->IsCorrelated())
            {
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

ETTableMaterializer::ETTableMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG();
    }
}

Support::AutoPtr<ETRelationalExpr> ETTableMaterializer::Materialize(AETable* in_node,
                                                                    IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    DSIExtExecutorContext& context = *m_materializer->GetExecutorContext();
    Support::AutoPtr<ETRelationalExpr> result;
    if (ETMaterializerSettings::IsEngineSwitchOn(context, DSIEXT_ENGINE_USE_INDEXES))
    {
        result = AttemptPushDown(in_node, in_pushDownContainer);
    }
    if (!result.IsNull())
    {
        // The AE node gets a plain pointer while ownership goes to the caller.
        // MaterializeScreeningPredicates later looks up other relations through this pointer, so
        // it has to be set on each path that returns a node.
        in_node->SetMaterializedExpr(result.Get());
        return result;
    }
    // A table a correlated subquery reads again for each outer row is read
    // from its source once: a driver's table may be a query at a server.
    if ((in_node->CanUseCache() && ETMaterializerSettings::IsEngineSwitchOn(context, DSIEXT_ENGINE_RESULT_CACHING)) ||
        IsReadPerOuterRow(*in_node))
    {
        // Ordinary caching needs both the node's consent and the engine switch; a correlated
        // subquery leads here by itself, even with result caching switched off.
        result.Attach(new ETCachedTable(context, in_node->GetTable(), ETMaterializerSettings::ShouldCompress(context),
                                        in_node->IsOuterJoinExpr()));
    }
    else
    {
        result.Attach(new ETTable(in_node->GetTable(), in_node->IsOuterJoinExpr()));
    }
    in_node->SetMaterializedExpr(result.Get());
    return result;
}

std::vector<ProspectiveIndexUsageInfo>
ETTableMaterializer::GetUsableIndexes(AETable* in_table, const PushedDownFilterManager& in_manager,
                                      bool in_allowsCoveringScans) const
{
    std::vector<ProspectiveIndexUsageInfo> candidates;
    const IIndexMetadataList& indexes = in_table->GetTable()->GetIndexes();
    // Walked once for all the indexes.
    std::vector<std::set<uint16_t>> columnsRead;
    // columnsRead runs parallel to the pushed-down expressions, one set per expression in the same
    // order, and ScreeningPredicatesOf pairs them by position. An expression that reads nothing
    // from this table still gets its empty set, or the later ones would shift.
    for (AEBooleanExpr* expression : in_manager.GetPushedDownBooleanExprs())
    {
        TAVRO_ASSERT(expression);
        columnsRead.emplace_back();
        CollectTableColumns(in_table, expression, columnsRead.back());
    }
    for (unsigned long number = 0; number < indexes.GetIndexCount(); ++number)
    {
        const IIndexMetadata* metadata = indexes.GetIndexMetadata(number);
        if (!metadata->IsUseable())
        {
            continue;
        }
        const IUseableIndexMetadata* index = metadata->GetUseableIndexMetadata();
        TAVRO_ASSERT(index);
        // For a DML target, support 0 rules the index out. For an upsert, support 1 is masked to 0
        // and is ruled out as well, while 3 becomes 2 and stays.
        if (IsDmlTarget(*in_table) && (0 == DmlSupportOf(*in_table, *index)))
        {
            continue;
        }
        const std::set<uint16_t> included = index->GetIncludedColumns();
        const bool includesAll = IncludesAllNeededColumns(*in_table, included);
        // Without bookmarks the table row cannot be reached from an index entry, so such an index
        // is of use only if its entries hold all that is needed.
        if (!includesAll && !index->CanProduceTableBookmarks())
        {
            continue;
        }
        bool hasPlan = false;
        // Nothing is excluded here, so the plan shows what the index could do if it were the first
        // one used. AttemptPushDown plans again with what has been satisfied by then.
        const std::vector<AEIndexablePredicate*> plan =
            PlanOf(in_table, *index, in_manager, std::set<AEIndexablePredicate*>(), hasPlan);
        // An index without a seek plan is worth keeping only for reading it whole in place of the
        // table, which takes all needed columns and the caller's permission.
        if (!hasPlan && !(includesAll && in_allowsCoveringScans))
        {
            continue;
        }
        // Guards the narrowing cast below, which would otherwise wrap a larger count.
        TAVRO_ASSERT(plan.size() <= UINT16_MAX);
        candidates.emplace_back(index, static_cast<uint16_t>(plan.size()),
                                ScreeningPredicatesOf(included, in_manager.GetPushedDownBooleanExprs(), columnsRead),
                                includesAll);
    }
    return candidates;
}

Support::AutoPtr<ETRelationalExpr> ETTableMaterializer::AttemptPushDown(AETable* in_table,
                                                                        IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_table);
    // A null result is no error: it tells Materialize to fall back to reading the table itself.
    // The same holds for an empty candidate list below.
    if (nullptr == in_pushDownContainer)
    {
        return Support::AutoPtr<ETRelationalExpr>();
    }
    DSIExtExecutorContext& context = *m_materializer->GetExecutorContext();
    PushedDownFilterManager manager(in_table, in_pushDownContainer);
    std::vector<ProspectiveIndexUsageInfo> candidates = GetUsableIndexes(
        in_table, manager, ETMaterializerSettings::IsEngineSwitchOn(context, DSIEXT_ENGINE_INDEX_SELECTION));
    if (candidates.empty())
    {
        return Support::AutoPtr<ETRelationalExpr>();
    }
    // The ordering of ProspectiveIndexUsageInfo decides which index is tried first, and the walk
    // below never goes back to an earlier candidate.
    std::sort(candidates.begin(), candidates.end());
    // One past the last candidate that can produce bookmarks, or 0 if none can. With four
    // candidates of which those at 0 and 2 can, the limit is 3.
    size_t bookmarkLimit = 0;
    for (size_t position = 0; position < candidates.size(); ++position)
    {
        if (candidates[position].CanProduceTableBookmarks())
        {
            bookmarkLimit = position + 1;
        }
    }
    Support::SharedPtr<DSIExtResultSet> resultSet = in_table->GetTable();
    Support::AutoPtr<ETBookmarkSource> accumulated;
    bool first = true;
    // The walk stays on a candidate while it seeks on something new, so an
    // index is used as often as it can serve predicates not yet satisfied.
    for (size_t position = 0; position < candidates.size();)
    {
        const ProspectiveIndexUsageInfo& candidate = candidates[position];
        const IUseableIndexMetadata& index = candidate.GetIndex();
        // Once a first source exists, another index can only narrow it by intersecting bookmarks,
        // so it must be able to produce them. For a DML target it also needs the support bit for
        // being combined.
        if (!first && (!candidate.CanProduceTableBookmarks() ||
                       (IsDmlTarget(*in_table) && (0 == (DmlSupportOf(*in_table, index) & DML_SUPPORT_COMBINED)))))
        {
            ++position;
            continue;
        }
        bool canBeUsed = false;
        // Predicates satisfied by earlier seeks are excluded, so a further plan for the same index
        // can only rest on what is left.
        const std::vector<AEIndexablePredicate*> plan =
            PlanOf(in_table, index, manager, manager.GetSatisfiedIndexablePredicates(), canBeUsed);
        TAVRO_ASSERT(canBeUsed || candidate.IncludesAllNeededColumns());
        const bool mustCache = MustCacheBookmarks(*in_table, index);
        if (first && candidate.IncludesAllNeededColumns())
        {
            const bool isBeforeLimit = position < bookmarkLimit;
            // A covering index answers alone if it has nothing to seek on or if no
            // bookmark-producing candidate stands at or after its position. With a limit of 3, a
            // covering index with a plan at position 3 is returned here, while at position 1 it
            // goes on as a bookmark seek that later ones can narrow. When bookmarks must be
            // collected before rows change, the single index is ruled out, since it has no step
            // that collects them.
            if (!mustCache && (plan.empty() || !isBeforeLimit))
            {
                Support::AutoPtr<ETSeekConditionGenerator> generator;
                // With an empty plan the generator stays null and the index is opened without a
                // seek condition.
                if (!plan.empty())
                {
                    generator = ETIndexSeekPlanner::CreateSeekConditionGenerator(in_table, index, plan, m_materializer);
                }
                Support::AutoPtr<ETRelationalExpr> single(new ETIndex(
                    resultSet, resultSet->OpenIndex(&index, false, false), std::move(generator), in_table->IsOuterJoinExpr()));
                // Records what the seek takes care of, as this return skips the update at the end
                // of the loop.
                manager.UpdateSatisfiedIndexablePredicates(plan);
                return single;
            }
        }
        // This is what ends the stay on a candidate: a turn either adds a seek on something not
        // yet served or moves to the next position.
        if (plan.empty() || IsServedAlready(manager, plan))
        {
            ++position;
            continue;
        }
        Support::AutoPtr<ETSeekConditionGenerator> generator =
            ETIndexSeekPlanner::CreateSeekConditionGenerator(in_table, index, plan, m_materializer);
        Support::AutoPtr<ETIndex> indexNode(new ETIndex(resultSet,
                                                        resultSet->OpenIndex(&index, index.IsInBookmarkOrder(), true),
                                                        std::move(generator), in_table->IsOuterJoinExpr()));
        const std::vector<AEBooleanExpr*> remaining = RemainingScreeningPredicates(candidate, plan);
        Support::AutoPtr<ETScreeningPredicate> screening;
        if (!remaining.empty())
        {
            // The screening predicate binds its columns to the index node through a plain pointer.
            // The node must therefore exist first, and it stays at the same address when its
            // ownership moves into the bookmark source below.
            screening = MaterializeScreeningPredicates(in_table, indexNode.Get(), remaining);
        }
        // Read now, because indexNode is empty after the move in the next statement.
        const bool canSortBookmarks = indexNode->GetIndex().CanSortBookmarks();
        Support::AutoPtr<ETIndexBookmarkSource> seekSource(
            new ETIndexBookmarkSource(std::move(indexNode), std::move(screening), false));
        Support::AutoPtr<ETBookmarkSource> source =
            WrapBookmarkSource(context, std::move(seekSource), canSortBookmarks, mustCache);
        // The position is not advanced after a seek. If an index first plans {P}, P is marked here
        // and the next turn plans without it; a plan {Q} then adds a second seek on the same
        // index, and an empty plan moves the walk on. Without these updates the same plan would
        // come back forever.
        manager.UpdateSatisfiedIndexablePredicates(plan);
        manager.UpdateSatisfiedBooleanExpressions(remaining);
        if (first)
        {
            accumulated = std::move(source);
        }
        else
        {
            // The newest source becomes the first operand. Seeks A, B and C in that order end up
            // as C with (B with A).
            accumulated.Attach(new ETBookmarkSourceIntersection(std::move(source), std::move(accumulated), context,
                                                                ETMaterializerSettings::ShouldCompress(context)));
        }
        first = false;
    }
    // No candidate gave a source, which can happen when the only index covers the table without a
    // seek plan but its bookmarks must be cached. The indexed table below cannot be built without
    // a source.
    if (first)
    {
        SETHROW_INVALID_OPR("MaterializeTable");
    }
    return Support::AutoPtr<ETRelationalExpr>(
        new ETIndexedTable(resultSet, std::move(accumulated), in_table->IsOuterJoinExpr()));
}

Support::AutoPtr<ETScreeningPredicate>
ETTableMaterializer::MaterializeScreeningPredicates(AETable* in_table, ETIndex* in_index,
                                                    const std::vector<AEBooleanExpr*>& in_expressions)
{
    TAVRO_ASSERT(m_materializer);
    // Set by the statement materializer for the length of its visit, so this method works only
    // during such a visit.
    AEStatement* parentStatement = m_materializer->GetExecutorContext()->GetCurrentlyMaterializingStatement();
    TAVRO_ASSERT(parentStatement);
    std::set<AERelationalExpr*> dependencies;
    Support::AutoPtr<ETBooleanExpr> combined;
    for (AEBooleanExpr* expression : in_expressions)
    {
        // Work on a clone, since the columns are about to be bound to the index node. The original
        // expression keeps its binding to the table.
        Support::AutoPtr<AEBooleanExpr> clone = ETMaterializerUtils::CloneBooleanExpr(expression);
        for (AETreeWalker walker(clone.Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            TAVRO_ASSERT(node);
            if (AE_NT_VX_PROXYCOLUMN == node->GetNodeType())
            {
                AERelationalExpr* relation = node->GetAsValueExpr()->GetAsProxyColumn()->GetRelationalExpr();
                if (relation == in_table)
                {
                    // A value computed above the table is not on its index rows.
                    SETHROW_INVALID_OPR("MaterializeScreeningPredicates");
                }
                // A set, so that a relation read by several columns or expressions gets the
                // listener once.
                dependencies.insert(relation);
            }
            else if (AE_NT_VX_COLUMN == node->GetNodeType())
            {
                AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
                if (column->GetNamedRelationalExpr() == in_table)
                {
                    // The number is read before the column is bound to the index and written back
                    // after, so the column keeps its table column number whatever the binding does
                    // to it.
                    const uint16_t number = column->GetColumnNum();
                    column->SetMaterializedRelationalExpr(in_index);
                    column->SetColumnNum(number);
                }
                else
                {
                    // A column of another relation keeps its binding. Its value can change between
                    // reads of this table, so the relation is noted as a dependency.
                    dependencies.insert(column->GetNamedRelationalExpr());
                }
            }
        }
        Support::AutoPtr<ETBooleanExpr> materialized = m_materializer->MaterializeBooleanExpr(clone.Get());
        // The clone would die at the end of this turn. The statement takes it over, but only after
        // it has been materialized, because the move empties the local pointer.
        parentStatement->CacheBooleanExpr(std::move(clone));
        if (combined.IsNull())
        {
            combined = std::move(materialized);
        }
        else
        {
            // Each new condition goes in front: a, b and c become c AND (b AND a). The caller
            // passes at least one expression, so combined is set after the loop.
            combined.Attach(new ETAnd(std::move(materialized), std::move(combined)));
        }
    }
    Support::AutoPtr<ETScreeningPredicate> screening(new ETScreeningPredicate(std::move(combined)));
    for (AERelationalExpr* relation : dependencies)
    {
        TAVRO_ASSERT(relation);
        // Each outside relation must have been materialized before this table, as only an existing
        // node can tell the screening predicate that its values have changed. A relation without a
        // node is an error and not skipped, since a result kept from older values could otherwise
        // go unnoticed.
        ETRelationalExpr* materialized = relation->GetMaterializedExpr();
        if (nullptr == materialized)
        {
            SETHROW_INVALID_OPR("RegisterCacheInvalidationListener");
        }
        materialized->RegisterCacheInvalidationListener(screening.Get());
    }
    return screening;
}

} // namespace SQLEngine
} // namespace Tavro
