// A driver's operation-handler factory scripted by the test: per slot a
// script or none (the driver declines that kind of operation), boolean
// handlers that take the offers the script names and answer the can-take-more
// question as scripted, relational handlers that answer a scripted table,
// and driver tables whose column resolution follows a map. Every creation
// and offer is recorded in order.
#pragma once

#include "memoryengine/MemoryDataEngine.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/SEColumnNumbers.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ScriptedHandlers {

using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using namespace Tavro::SQLEngine;

// A driver table of the memory engine whose ResolveColumn answers from a
// map of (input table, input column) to its own column, and
// SE_INVALID_COLUMN_NUMBER for anything else.
class ScriptedResultSet : public FerrowTest::MemoryTable
{
public:
    // The column map starts empty, so until Map is called each column resolves to
    // SE_INVALID_COLUMN_NUMBER.
    ScriptedResultSet(Tavro::DSI::IConnection& in_connection, const FerrowTest::MemoryTableData& in_data)
        : FerrowTest::MemoryTable(in_connection, in_data)
    {
    }

    // The key is the address of the input table, not its contents. A second table over the same
    // data needs its own entries.
    void Map(const DSIExtResultSet* in_input, uint16_t in_inputColumn, uint16_t in_column)
    {
        // Mapping the same pair again replaces the earlier answer.
        m_columnMap[{in_input, in_inputColumn}] = in_column;
    }

    // A plain lookup that never adds an entry. With input column 2 of a table mapped to 0, asking
    // for column 2 gives 0, while column 3 of that table is invalid.
    uint16_t ResolveColumn(SharedPtr<DSIExtResultSet> in_table, uint16_t in_column) override
    {
        const auto found = m_columnMap.find({in_table.Get(), in_column});
        return (m_columnMap.end() == found) ? SE_INVALID_COLUMN_NUMBER : found->second;
    }

private:
    // Holds bare addresses, which do not keep the input tables alive.
    std::map<std::pair<const DSIExtResultSet*, uint16_t>, uint16_t> m_columnMap;
};

// How a boolean handler answers. Offer 0 is the first condition offered
// (the whole one), 1 the next, and so on.
struct BooleanScript
{
    // Zero-based positions over the life of one handler, with declined offers counted too. The set
    // {0, 2} takes the first and third offers and declines the second; an empty set declines them
    // all.
    std::set<size_t> m_takenOffers;
    // The number of times the can-take-more question is answered true
    // before it is answered false.
    size_t m_moreAnswers = std::numeric_limits<size_t>::max();
    // Independent of the offers taken: a script may take conditions and still answer with no
    // table.
    SharedPtr<DSIExtResultSet> m_result;
};

// What a relational handler answers: the table, or none to decline.
struct RelationalScript
{
    // A script with a null table is not the same as no script. With the former a handler is
    // created, records the offer and then declines; with the latter no handler exists to be
    // offered anything.
    SharedPtr<DSIExtResultSet> m_result;
    // A project handler's table takes these column names when given.
    std::vector<Tavro::Support::tavro_wstring> m_columnNames = {};
};

// The three values are handed back as they stand, with no check that they agree. The defaults take
// no keys and give no table.
struct SortScript
{
    uint16_t m_keysTaken = 0;
    int32_t m_status = 0;
    SharedPtr<DSIExtResultSet> m_result;
};

// Renders an offered condition for the record; the test supplies it.
using ConditionRenderer = std::function<std::string(AENode*)>;

// Each handler has its own copy of the script and counters that start at zero, so every new
// handler replays the script from the beginning. The call record is only referenced and must
// outlive the handler.
class ScriptedBooleanExprHandler : public IBooleanExprHandler
{
public:
    ScriptedBooleanExprHandler(const BooleanScript& in_script, std::vector<std::string>& io_calls,
                               const ConditionRenderer& in_render)
        : m_script(in_script), m_calls(io_calls), m_render(in_render), m_offers(0), m_questions(0)
    {
    }

    bool CanHandleMoreClauses() override
    {
        // The old count is compared and then raised. With m_moreAnswers at 2, the questions
        // numbered 0 and 1 get yes, and the third and later ones get no. The answer does not
        // restrict Passdown, which still accepts offers after a no.
        const bool more = m_questions++ < m_script.m_moreAnswers;
        m_calls.push_back(std::string("more? ") + (more ? "yes" : "no"));
        return more;
    }

    bool Passdown(AEBooleanExpr* in_condition) override
    {
        // The counter advances on declined offers as well, so positions in the script match the
        // order of the calls.
        const bool isTaken = 0 != m_script.m_takenOffers.count(m_offers++);
        // The renderer runs on every offer, so it must hold a callable: an empty std::function
        // throws here.
        m_calls.push_back("offer " + m_render(in_condition) + (isTaken ? " taken" : " declined"));
        return isTaken;
    }

    SharedPtr<DSIExtResultSet> GetResult() override
    {
        // Recorded on each call, which lets a test see whether and when the result was fetched.
        m_calls.push_back(m_script.m_result.IsNull() ? "result none" : "result table");
        return m_script.m_result;
    }

private:
    BooleanScript m_script;
    std::vector<std::string>& m_calls;
    ConditionRenderer m_render;
    size_t m_offers;
    size_t m_questions;
};

// One template serves the operations that differ only in node type. The node itself is ignored and
// the record reads the same for each of them, so the preceding "create" entry tells which
// operation was offered.
template <class Node>
class ScriptedRelationalHandler : public IRelationalOperationHandler<Node>
{
public:
    ScriptedRelationalHandler(const RelationalScript& in_script, std::vector<std::string>& io_calls)
        : m_script(in_script), m_calls(io_calls)
    {
    }

    SharedPtr<DSIExtResultSet> Passdown(Node*) override
    {
        m_calls.push_back("relational offer");
        return m_script.m_result;
    }

private:
    RelationalScript m_script;
    std::vector<std::string>& m_calls;
};

// Differs from the relational template in its answer: the result set must be wrapped in a table
// node, which may also carry new column names.
class ScriptedProjectHandler : public IProjectHandler
{
public:
    ScriptedProjectHandler(const RelationalScript& in_script, std::vector<std::string>& io_calls)
        : m_script(in_script), m_calls(io_calls)
    {
    }

    AutoPtr<AETable> Passdown(AEProject*) override
    {
        m_calls.push_back("project offer");
        if (m_script.m_result.IsNull())
        {
            // An empty pointer is how this handler declines.
            return AutoPtr<AETable>();
        }
        // Each offer makes a new node over the same scripted result set, and ownership passes to
        // the caller.
        AutoPtr<AETable> table(new AETable(m_script.m_result));
        if (!m_script.m_columnNames.empty())
        {
            // Skipped for an empty list, so that the table keeps the names it already has.
            table->OverrideColumnNames(m_script.m_columnNames);
        }
        return table;
    }

private:
    RelationalScript m_script;
    std::vector<std::string>& m_calls;
};

class ScriptedSortHandler : public ISortHandler
{
public:
    ScriptedSortHandler(const SortScript& in_script, std::vector<std::string>& io_calls)
        : m_script(in_script), m_calls(io_calls)
    {
    }

    // The status is written on every offer, even when no keys are taken, and so replaces whatever
    // the caller had put there.
    uint16_t Passdown(AESort*, int32_t& io_status) override
    {
        m_calls.push_back("sort offer");
        io_status = m_script.m_status;
        return m_script.m_keysTaken;
    }

    // Leaves no entry in the record, unlike the result call of the boolean handler.
    SharedPtr<DSIExtResultSet> GetResult() override { return m_script.m_result; }

private:
    SortScript m_script;
    std::vector<std::string>& m_calls;
};

// Kept apart from the relational template because it implements another interface, and its offers
// are recorded under their own name.
class ScriptedNativeHandler : public INativeRelationalExprHandler
{
public:
    ScriptedNativeHandler(const RelationalScript& in_script, std::vector<std::string>& io_calls)
        : m_script(in_script), m_calls(io_calls)
    {
    }

    SharedPtr<DSIExtResultSet> Passdown(AENativeRelationalExpr*) override
    {
        m_calls.push_back("native offer");
        return m_script.m_result;
    }

private:
    RelationalScript m_script;
    std::vector<std::string>& m_calls;
};

// Without a script a slot declines (no handler). m_calls records
// "create <slot>" for every creation asked (with " none" when declined),
// then what its handler was asked.
class ScriptedOperationHandlerFactory : public DSIExtOperationHandlerFactory
{
public:
    explicit ScriptedOperationHandlerFactory(ConditionRenderer in_render) : m_render(std::move(in_render)) {}

    // Accepts any count. The entry for three sets reads "parameter sets 3".
    bool SetParameterSetCount(uint64_t in_count) override
    {
        m_calls.push_back("parameter sets " + std::to_string(in_count));
        return true;
    }

    AutoPtr<IAggregationHandler> CreateAggregationHandler(SharedPtr<DSIExtResultSet>) override
    {
        return Relational<AEAggregate>("aggregation", m_aggregation);
    }

    AutoPtr<IBooleanExprHandler> CreateFilterHandler(SharedPtr<DSIExtResultSet> in_table) override
    {
        // Noted before the script is looked at, so declined creations appear too. Entry n is the
        // table of the n-th filter request, not of the n-th handler made.
        m_filterTables.push_back(in_table.Get());
        return Boolean("filter", m_filter);
    }

    AutoPtr<IBooleanExprHandler> CreateJoinHandler(SharedPtr<DSIExtResultSet> in_left,
                                                   SharedPtr<DSIExtResultSet> in_right, AEJoinType in_joinType) override
    {
        // The order of the pair is left, then right, so a test can tell swapped inputs apart.
        m_joinTables.emplace_back(in_left.Get(), in_right.Get());
        // The join type goes only into the recorded slot name. One script answers for all join
        // types.
        return Boolean("join " + GetJoinTypeLogString(in_joinType).GetAsUTF8(), m_join);
    }

    AutoPtr<IUnionHandler> CreateUnionHandler() override { return Relational<AEUnion>("union", m_union); }
    AutoPtr<IUnpivotHandler> CreateUnpivotHandler(SharedPtr<DSIExtResultSet>) override
    {
        return Relational<AEUnpivot>("unpivot", m_unpivot);
    }
    AutoPtr<IExceptHandler> CreateExceptHandler() override { return Relational<AEExcept>("except", m_except); }
    AutoPtr<IIntersectHandler> CreateIntersectHandler() override
    {
        return Relational<AEIntersect>("intersect", m_intersect);
    }
    AutoPtr<IProjectHandler> CreateProjectHandler(SharedPtr<DSIExtResultSet>) override
    {
        return Project("project", m_project);
    }
    // Has its own script, so a test can take projections without a table and decline the ones over
    // a table, or the reverse.
    AutoPtr<IProjectHandler> CreateProjectHandlerWithoutTable() override
    {
        return Project("project without table", m_tablelessProject);
    }
    AutoPtr<IPivotHandler> CreatePivotHandler(SharedPtr<DSIExtResultSet>) override
    {
        return Relational<AEPivot>("pivot", m_pivot);
    }
    AutoPtr<IDistinctHandler> CreateDistinctHandler() override
    {
        return Relational<AEDistinct>("distinct", m_distinct);
    }
    AutoPtr<INativeRelationalExprHandler> CreateNativeRelationalExprHandler() override
    {
        Created("native", m_native.has_value());
        return m_native ? AutoPtr<INativeRelationalExprHandler>(new ScriptedNativeHandler(*m_native, m_calls))
                        : AutoPtr<INativeRelationalExprHandler>();
    }
    AutoPtr<ITopHandler> CreateTopHandler(SharedPtr<DSIExtResultSet>) override
    {
        return Relational<AETop>("top", m_top);
    }
    AutoPtr<ISortHandler> CreateSortHandler(SharedPtr<DSIExtResultSet>) override
    {
        Created("sort", m_sort.has_value());
        return m_sort ? AutoPtr<ISortHandler>(new ScriptedSortHandler(*m_sort, m_calls)) : AutoPtr<ISortHandler>();
    }

    // Scripts are read and copied when a handler is created. Set them before that; a later change
    // reaches only handlers created afterwards.
    std::optional<BooleanScript> m_filter;
    std::optional<BooleanScript> m_join;
    std::optional<RelationalScript> m_aggregation, m_union, m_unpivot, m_except, m_intersect, m_pivot, m_distinct,
        m_top, m_project, m_tablelessProject, m_native;
    std::optional<SortScript> m_sort;

    // The factory and the handlers it makes append to this one vector, which gives a single order
    // across all of them. The handlers refer to it, so the factory must outlive them.
    std::vector<std::string> m_calls;
    // The tables each filter and join handler was made over.
    std::vector<const DSIExtResultSet*> m_filterTables;
    // Addresses for identity checks only; they do not keep the tables alive.
    std::vector<std::pair<const DSIExtResultSet*, const DSIExtResultSet*>> m_joinTables;

private:
    // Runs before the handler is built, so a creation entry always precedes the offers to that
    // handler. For a filter slot without a script it reads "create filter none".
    void Created(const std::string& in_slot, bool in_hasScript)
    {
        m_calls.push_back("create " + in_slot + (in_hasScript ? "" : " none"));
    }

    // Passes on the shared record and the renderer, which only the boolean handlers need.
    AutoPtr<IBooleanExprHandler> Boolean(const std::string& in_slot, const std::optional<BooleanScript>& in_script)
    {
        Created(in_slot, in_script.has_value());
        return in_script ? AutoPtr<IBooleanExprHandler>(new ScriptedBooleanExprHandler(*in_script, m_calls, m_render))
                         : AutoPtr<IBooleanExprHandler>();
    }

    // Node cannot be deduced from the arguments, so callers name it, as in Relational<AEUnion>. It
    // has to match the node type of the handler interface that the caller returns.
    template <class Node>
    AutoPtr<IRelationalOperationHandler<Node>> Relational(const std::string& in_slot,
                                                          const std::optional<RelationalScript>& in_script)
    {
        Created(in_slot, in_script.has_value());
        return in_script ? AutoPtr<IRelationalOperationHandler<Node>>(
                               new ScriptedRelationalHandler<Node>(*in_script, m_calls))
                         : AutoPtr<IRelationalOperationHandler<Node>>();
    }

    AutoPtr<IProjectHandler> Project(const std::string& in_slot, const std::optional<RelationalScript>& in_script)
    {
        Created(in_slot, in_script.has_value());
        return in_script ? AutoPtr<IProjectHandler>(new ScriptedProjectHandler(*in_script, m_calls))
                         : AutoPtr<IProjectHandler>();
    }

    // Copied into each boolean handler, so the handlers do not refer back to this member.
    ConditionRenderer m_render;
};

} // namespace ScriptedHandlers
