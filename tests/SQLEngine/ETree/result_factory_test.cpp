// The result factories: the choice of factory by statement kind, the
// parameter-array options, the one-execution guard, the marking of needed
// columns, the execution-tree log, and the result-set factory's executions
// over a materializer that hands out trees the test prepared.
#include "binding_testing.h"
#include "results_testing.h"

#include "ETResultFactoryHelper.h"
#include "DSI/IParameterSetStatusSet.h"
#include "SQLEngine/AETree/AEDeclaredNodeClasses.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "MemoryCoercionHandler.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "SQLEngine/ETree/Results/ETModifiedRowsResultFactory.h"
#include "SQLEngine/ETree/Results/ETQueryResult.h"
#include "SQLEngine/ETree/Results/ETRowCountResultFactory.h"
#include "SQLEngine/ETree/Statement/ETProcedureCall.h"
#include "SQLEngine/ETree/Statement/ETResultSetFactory.h"
#include "etree_testing.h"
#include "logging_testing.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

using namespace ResultsTesting;
using ETreeTesting::RaisesInternal;
using Tavro::Support::AttributeData;
using Tavro::Support::tavro_wstring;

namespace {

// These two names go to RaisesInternal as the expected origin of an error. Checks shared by the
// factories are expected from the first, those of the result-set factory from the second, so
// moving a check between the two sources means changing the constant its test uses.
const char* const FACTORY_SOURCE = "ETree/Results/ETResultFactory";
const char* const RESULT_SET_FACTORY_SOURCE = "ETree/Statement/ETResultSetFactory";

// The execution context is not used by the result-set factory; its class
// comes with the executor, so the tests hand over a reference they never use.
DSIExtExecutionContext& UnusedExecutionContext()
{
    // Static storage keeps the address valid after the function returns. The reference may be
    // passed on but must not be read through.
    static int placeholder = 0;
    return *reinterpret_cast<DSIExtExecutionContext*>(&placeholder);
}

// The statuses are not touched by the result-set factory.
class NoStatuses : public Tavro::DSI::IParameterSetStatusSet
{
public:
    Tavro::DSI::DSIParamSetStatus GetStatus(uint64_t) override { return Tavro::DSI::DSI_PARAMSET_SUCCESS; }
    void SetStatus(uint64_t, Tavro::DSI::DSIParamSetStatus) override {}
    uint64_t GetStatusSetCount() const override { return 0; }
    bool IsEmpty() override { return true; }
};

// A factory of no kind, for what the base does alone.
class BareFactory : public ETResultFactory
{
public:
    using ETResultFactory::ETResultFactory;

    // The body does nothing, so what a test sees of an execution comes from the base class: its
    // registration with the factory, its number of sets and its way back to the factory.
    class BareExecution : public Execution
    {
    public:
        using Execution::Execution;
        void ExecuteCurrentParameterSet(uint64_t, const std::vector<Tavro::DSI::IParameterSource*>&,
                                        const std::vector<Tavro::DSI::IParameterSource*>&, PushedParamDataMap*) override
        {
        }
    };

    tavro_wstring GetETreeLog() override { return tavro_wstring(); }
    AutoPtr<Execution> Execute(uint64_t in_numParamSets, bool, DSIExtExecutionContext&) override
    {
        // Constructing the execution is all that happens here, so the one-at-a-time refusal comes
        // out of the base constructor. When that throws, the new expression releases the memory
        // and the caller gets no execution.
        return AutoPtr<Execution>(new BareExecution(*this, in_numParamSets));
    }
    AutoPtr<Tavro::DSI::IResults> GetResults(AutoPtr<Execution>, Tavro::DSI::IParameterSetStatusSet&) override
    {
        return AutoPtr<Tavro::DSI::IResults>();
    }
};

// A condition cached in a statement: its destruction shows that the
// statement was reset.
class ResetMarker : public AETreeTesting::BooleanLeaf
{
public:
    // The flag is shared with the test, because the marker itself is gone by the time the test
    // reads it.
    explicit ResetMarker(std::shared_ptr<bool> in_destroyed) : m_destroyed(std::move(in_destroyed)) {}
    ~ResetMarker() override { *m_destroyed = true; }

private:
    std::shared_ptr<bool> m_destroyed;
};

// A query whose copies count themselves; each copy is the query's own
// validated clone.
class CountedQuery : public AEQuery
{
public:
    // The query stands directly on the table with no projection between them, which the
    // needed-columns test relies on. The counter stays the caller's and must outlive the query.
    CountedQuery(SharedPtr<DSIExtResultSet> in_table, size_t* io_clones)
        : AEQuery(AutoPtr<AEQueryOperation>(new AETable(std::move(in_table)))), m_clones(io_clones)
    {
    }

    AutoPtr<AENode> Clone() const override
    {
        // Clone is const, yet the count can change because it lives outside the object, behind a
        // pointer.
        ++*m_clones;
        return AEQuery::Clone();
    }

private:
    size_t* m_clones;
};

// The fixture prepares one query over a three-column table. Tests script what the materializer
// returns through m_executor, make a factory with Factory() and drive it with Run(); the
// statements the script recorded, m_clones and the markers then tell whether the query itself or a
// copy was run.
class ResultFactoryTest : public ResultsTest
{
protected:
    ResultFactoryTest()
        : m_table(AETreeTesting::TestResultSet::Named("t", {"a", "b", "c"})),
          m_query(new CountedQuery(m_table, &m_clones))
    {
    }

    // Every tree handed out reads these rows.
    void MaterializeTreesOf(const std::vector<std::vector<int32_t>>& in_rows)
    {
        // The rows are captured by value because the function runs later, during an execution,
        // when the parameter is gone. Each call builds a fresh relation, so no two sets share a
        // read position.
        m_executor.m_script.m_make = [this, in_rows](AEStatement*) {
            ScriptedRelation* relation = new ScriptedRelation(3, in_rows);
            // Keeping a reference here lets a test compare the factory's current tree with the
            // newest one made, and keeps the trees alive until the fixture ends.
            m_trees.push_back(TreeOver(relation));
            return SharedPtr<ETStatement>(m_trees.back().Get());
        };
    }

    AutoPtr<ETResultSetFactory> Factory()
    {
        AutoPtr<ETResultFactory> factory = ETResultFactory::Create(*m_query, Context());
        // An EXPECT is used because an ASSERT may not stand in a function that returns a value. A
        // wrong kind of factory is therefore reported, but the cast below still goes ahead.
        EXPECT_NE(nullptr, dynamic_cast<ETResultSetFactory*>(factory.Get()));
        return AutoPtr<ETResultSetFactory>(static_cast<ETResultSetFactory*>(factory.Detach()));
    }

    // Runs every set of one execution and returns its results.
    AutoPtr<Tavro::DSI::IResults> Run(ETResultFactory& io_factory, uint64_t in_sets)
    {
        // The order is fixed: start the execution, run its sets, then give it up to the factory
        // for the results. Sets are numbered from 1, so in_sets of 2 runs sets 1 and 2. The source
        // lists are empty because the fixture's query has no parameters.
        AutoPtr<ETResultFactory::Execution> execution = io_factory.Execute(in_sets, false, UnusedExecutionContext());
        for (uint64_t set = 1; set <= in_sets; ++set)
        {
            execution->ExecuteCurrentParameterSet(set, {}, {}, nullptr);
        }
        // The statuses end with this call, so the results returned must not refer to them.
        NoStatuses statuses;
        return io_factory.GetResults(std::move(execution), statuses);
    }

    // Caches a marker in the prepared query; true once a reset dropped it.
    std::shared_ptr<bool> MarkQuery()
    {
        auto destroyed = std::make_shared<bool>(false);
        // The query owns the marker, so dropping its cached conditions destroys the marker and
        // sets the flag. A reset uses the marker up; a test that wants to watch another run has to
        // call this again.
        m_query->CacheBooleanExpr(AutoPtr<AEBooleanExpr>(new ResetMarker(destroyed)));
        return destroyed;
    }

    // Members are built in this order and destroyed in reverse. The counter and the table come
    // before the query, which is constructed from both and keeps the counter's address.
    size_t m_clones = 0;
    SharedPtr<DSIExtResultSet> m_table;
    AutoPtr<AEQuery> m_query;
    std::vector<SharedPtr<ETQuery>> m_trees;
};

} // namespace

TEST_F(ResultFactoryTest, AQueryGetsAResultSetFactoryThatDescribesItsColumnsAtPrepare)
{
    AutoPtr<ETResultSetFactory> factory = Factory();
    AutoPtr<Tavro::DSI::IColumns> columns = factory->GetMetadataForPrepare();
    ASSERT_FALSE(columns.IsNull());
    EXPECT_EQ(3u, columns->GetColumnCount());
    EXPECT_EQ(nullptr, factory->GetAsCompoundFactory());
    EXPECT_FALSE(factory->HasExecutedBefore());
    // The columns were described from the statement alone: no materializer has been made yet.
    EXPECT_EQ(0u, m_executor.m_script.m_made);
    // BareFactory does not override this method, so the null is the base's answer for a factory
    // without a result set.
    EXPECT_TRUE(BareFactory(Context(), false, false).GetMetadataForPrepare().IsNull());
}

TEST_F(ResultFactoryTest, StatementsOfOtherKindsGetTheirFactoriesOrAreRefused)
{
    // DML and DDL count rows; DML returning its rows hands them over.
    AutoPtr<AEStatement> insert(new AEInsertDefaults(AETreeTesting::MakeTable("t", {"a"})));
    // The temporary that owns the factory lives to the end of the full expression, so the cast
    // pointer is still valid when it is compared with null.
    EXPECT_NE(nullptr, dynamic_cast<ETRowCountResultFactory*>(ETResultFactory::Create(*insert, Context()).Get()));
    AutoPtr<AEValueList> returned(new AEValueList());
    AEModifiedRows modified(std::move(returned),
                            AutoPtr<AERowCountStatement>(new AEInsertDefaults(AETreeTesting::MakeTable("t", {"a"}))));
    EXPECT_NE(nullptr,
              dynamic_cast<ETModifiedRowsResultFactory*>(ETResultFactory::Create(modified, Context()).Get()));

    // No builder makes the refused kinds yet: their visits are called
    // directly, with a stand-in that is only checked for null.
    ETResultFactoryHelper helper(Context(), false, false);
    void* standIn = m_query.Get();
    // Each name is also the method expected in the error, so a visit that merely fell through to
    // another one would fail its row.
    const std::vector<std::pair<std::string, std::function<void()>>> refused = {
        {"VisitAlterTable", [&] { helper.VisitAlterTable(static_cast<AEAlterTable*>(standIn)); }},
        {"VisitCreateView", [&] { helper.VisitCreateView(static_cast<AECreateView*>(standIn)); }},
        {"VisitDropView", [&] { helper.VisitDropView(static_cast<AEDropView*>(standIn)); }},
        {"VisitGrant", [&] { helper.VisitGrant(static_cast<AEGrant*>(standIn)); }},
        {"VisitRevoke", [&] { helper.VisitRevoke(static_cast<AERevoke*>(standIn)); }},
        {"VisitSetCatalog", [&] { helper.VisitSetCatalog(static_cast<AESetCatalog*>(standIn)); }},
        {"VisitSetSchema", [&] { helper.VisitSetSchema(static_cast<AESetSchema*>(standIn)); }},
    };
    for (const auto& visit : refused)
    {
        // A factory made before is dropped by every later visit.
        helper.VisitQuery(m_query.Get());
        EXPECT_TRUE(RaisesInternal("InvalidOperation", visit.first, FACTORY_SOURCE, visit.second)) << visit.first;
        // The query visit above left a factory in the helper, so finding none here shows that the
        // refused visit discarded it. Without that earlier visit a null would prove nothing.
        EXPECT_TRUE(helper.TakeFactory().IsNull()) << visit.first;
    }
    // A node that is not a statement is refused by its own cast.
    AutoPtr<AETable> table = AETreeTesting::MakeTable("t", {"a"});
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidOperationException>([&] { helper.DefaultVisit(table.Get()); }));
    // A death test runs its statement in a child process, so the failed assertion does not end
    // this one.
    EXPECT_DEATH(helper.VisitQuery(nullptr), "Assertion Failed: in_node");
}

TEST_F(ResultFactoryTest, TheParameterArrayOptionsComeFromTheConnectionUnlessTheApiIsOne)
{
    struct Case
    {
        uint32_t rowCounts;
        uint32_t selects;
        int32_t api;
        bool cumulative;
        bool oneResult;
    };
    // The eight rows are every combination of the three inputs. With api 0, a 2 in the first
    // column turns on cumulative counts and a 2 in the second turns on the single result, each
    // independently: {2, 1, 0} gives true and false. With api 1 both stay false, even for {2, 2,
    // 1}.
    const std::vector<Case> cases = {
        {1, 1, 0, false, false}, {1, 2, 0, false, true},  {2, 1, 0, true, false},  {2, 2, 0, true, true},
        {1, 1, 1, false, false}, {1, 2, 1, false, false}, {2, 1, 1, false, false}, {2, 2, 1, false, false},
    };
    for (const Case& c : cases)
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_PARAM_ARRAY_ROW_COUNTS,
                                         AttributeData::MakeNewUInt32AttributeData(c.rowCounts));
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_PARAM_ARRAY_SELECTS,
                                         AttributeData::MakeNewUInt32AttributeData(c.selects));
        // The three settings are in place before the new context is made, and every row sets all
        // of them, so nothing carries over from the row before.
        m_setup.m_environment.SetDataAccessApi(c.api);
        // A context of its own: the connection's values are cached per context.
        std::unique_ptr<FerrowTest::MemoryDataEngine> engine = Engine();
        engine->CreateContext();
        DSIExtExecutorContext context(engine->GetSharedContext(), &m_executor);
        AutoPtr<ETResultFactory> factory = ETResultFactory::Create(*m_query, context);
        // The label names the failing row, since one line of code checks all eight.
        const std::string label =
            std::to_string(c.rowCounts) + "/" + std::to_string(c.selects) + " api " + std::to_string(c.api);
        EXPECT_EQ(c.cumulative, factory->IsCumulativeRowCounts()) << label;
        EXPECT_EQ(c.oneResult, factory->IsOneResultForAllParamSets()) << label;
    }
}

TEST_F(ResultFactoryTest, OneExecutionAtATime)
{
    BareFactory factory(Context(), false, false);
    EXPECT_FALSE(factory.HasCurrentExecution());
    {
        // The inner block exists to end this execution: its destructor is what frees the factory
        // for the next one.
        AutoPtr<ETResultFactory::Execution> first = factory.Execute(1, false, UnusedExecutionContext());
        EXPECT_TRUE(factory.HasCurrentExecution());
        EXPECT_TRUE(RaisesInternal("InvalidOperation", "Execution", FACTORY_SOURCE,
                                   [&] { factory.Execute(2, false, UnusedExecutionContext()); }));
        // The refused attempt must not clear the mark, or a third attempt would get in while the
        // first execution is still alive.
        EXPECT_TRUE(factory.HasCurrentExecution());
    }
    EXPECT_FALSE(factory.HasCurrentExecution());
    AutoPtr<ETResultFactory::Execution> second = factory.Execute(2, false, UnusedExecutionContext());
    // The count is that of the accepted execution; the refused attempt also asked for two sets but
    // left nothing behind.
    EXPECT_EQ(2u, second->GetNumParamSets());
    EXPECT_EQ(&factory, &second->GetFactory());
}

TEST_F(ResultFactoryTest, AQueryDirectlyOverATableNeedsEveryColumnOfIt)
{
    BareFactory factory(Context(), false, false);
    factory.SetDataNeededAll(m_query.Get());
    // Each pair is a column index and the needed flag passed for it. The outer parentheses keep
    // the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ((std::vector<std::pair<uint16_t, bool>>{{0, true}, {1, true}, {2, true}}),
              AETreeTesting::Recorder(m_table).m_needed);
    EXPECT_DEATH(factory.SetDataNeededAll(nullptr), "Assertion Failed: in_statement");
}

TEST_F(ResultFactoryTest, AQueryOverAProjectionNeedsTheColumnsItReferences)
{
    SharedPtr<DSIExtResultSet> driverTable = AETreeTesting::TestResultSet::Named("u", {"a", "b", "c"});
    // The raw pointer is kept because the column item refers to the table before the projection
    // takes ownership of it. The table must not be freed in between.
    AETable* table = new AETable(driverTable);
    AutoPtr<AEValueList> items(new AEValueList());
    items->AddNode(SharedPtr<AEValueExpr>(new AEColumn(table, 1)));
    AEQuery query(AutoPtr<AEQueryOperation>(new AEProject(AutoPtr<AERelationalExpr>(table), std::move(items))));
    BareFactory(Context(), false, false).SetDataNeededAll(&query);
    // Index 1 is column "b", the one item of the projection. Columns 0 and 2 are not marked false;
    // they are not reported at all.
    EXPECT_EQ((std::vector<std::pair<uint16_t, bool>>{{1, true}}), AETreeTesting::Recorder(driverTable).m_needed);
}

TEST_F(ResultFactoryTest, ParametersAreCountedAndTheirVariabilitySet)
{
    AEParameter marker(1, false, Context().GetDataEngineContext());
    AEParameter byDefault(2, true, Context().GetDataEngineContext());
    Context().GetDataEngineContext()->AddParameter(&byDefault);
    BareFactory factory(Context(), false, false);
    // The one parameter registered so far takes its default value, and such a parameter does not
    // count. Adding the marker below is what changes the answer.
    EXPECT_FALSE(factory.HasParameters());
    Context().GetDataEngineContext()->AddParameter(&marker);
    EXPECT_TRUE(factory.HasParameters());

    factory.SetParameterVariabilty({&marker, &byDefault}, true);
    for (AEParameter* parameter : {&marker, &byDefault})
    {
        // While the variability is on, even asking whether the default applies raises, for both
        // parameters alike.
        EXPECT_EQ("CannotQueryParameterValueDuringPassdown",
                  FerrowTest::Raised([&] { parameter->UseDefaultValue(); })->GetMessageKeyOrText().GetAsUTF8());
    }
    factory.SetParameterVariabilty({&marker, &byDefault}, false);
    // Switching back makes the parameters readable again, and each still has the default flag it
    // was constructed with.
    EXPECT_FALSE(marker.UseDefaultValue());
    EXPECT_TRUE(byDefault.UseDefaultValue());

    // A parameter the set binds no source for is the caller's fault.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", FACTORY_SOURCE, [&] {
        factory.UpdateParameters({}, {}, nullptr, true, false, m_query.Get());
    }));
}

TEST_F(ResultFactoryTest, ADirectlyExecutedQueryIsResetAndReusedForEverySet)
{
    // Direct execution is switched on before the factory is made, so the factory under test
    // belongs to an engine already in that mode.
    m_engine->SetDirectExecute();
    MaterializeTreesOf({{1, 0, 0}, {2, 0, 0}});
    AutoPtr<ETResultSetFactory> factory = Factory();
    EXPECT_TRUE(factory->IsDirectExecute());
    std::shared_ptr<bool> reset = MarkQuery();
    AutoPtr<Tavro::DSI::IResults> results = Run(*factory, 2);
    EXPECT_TRUE(*reset);
    // The same statement went to the materializer twice and no clone was made. The marker set
    // before the run shows that the query was reset for this reuse.
    EXPECT_EQ(std::vector<AEStatement*>({m_query.Get(), m_query.Get()}), m_executor.m_script.m_statements);
    EXPECT_EQ(0u, m_clones);
    EXPECT_TRUE(factory->HasExecutedBefore());
    EXPECT_EQ(2u, factory->GetNumParamSets());
    // One result per set, each over its own tree.
    ASSERT_EQ(2u, results->GetResultsCount());
    Tavro::DSI::IResult* first = results->GetCurrentResult();
    first->SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    EXPECT_EQ(std::vector<int32_t>({1, 2}), ReadAll(*first));
    first->CloseCursor();
    EXPECT_TRUE(results->Next());
    uint64_t set = 0;
    EXPECT_TRUE(results->GetSourceParameterSet(set));
    // The second result names set 2, as the numbering starts at 1.
    EXPECT_EQ(2u, set);
    // The factory's current tree is the one made last, whichever result the caller is reading.
    EXPECT_EQ(m_trees.back(), factory->GetCurrentTree());
}

TEST_F(ResultFactoryTest, APreparedQueryIsReusedForOneSetAndClonedForEachOfSeveral)
{
    MaterializeTreesOf({{1, 0, 0}});
    AutoPtr<ETResultSetFactory> factory = Factory();
    EXPECT_FALSE(factory->IsDirectExecute());

    std::shared_ptr<bool> reset = MarkQuery();
    // With a single set no clone is needed: the prepared query itself is reset and run.
    Run(*factory, 1);
    EXPECT_TRUE(*reset);
    ASSERT_EQ(1u, m_executor.m_script.m_statements.size());
    EXPECT_EQ(m_query.Get(), m_executor.m_script.m_statements[0]);
    EXPECT_EQ(0u, m_clones);

    // The first run destroyed the earlier marker, so a new one is needed to show that the next run
    // leaves the query alone.
    reset = MarkQuery();
    AutoPtr<Tavro::DSI::IResults> results = Run(*factory, 2);
    // The prepared query is left as it was; each set ran on a clone of its own.
    EXPECT_FALSE(*reset);
    // The script's record spans both runs: one statement from the first and two from the second,
    // so the clones are at indexes 1 and 2.
    ASSERT_EQ(3u, m_executor.m_script.m_statements.size());
    AEStatement* firstClone = m_executor.m_script.m_statements[1];
    AEStatement* secondClone = m_executor.m_script.m_statements[2];
    EXPECT_NE(m_query.Get(), firstClone);
    EXPECT_NE(m_query.Get(), secondClone);
    EXPECT_NE(firstClone, secondClone);
    EXPECT_EQ(2u, m_clones);
    // A materializer per execution, gone with it.
    EXPECT_EQ(2u, m_executor.m_script.m_made);
    EXPECT_EQ(2u, m_executor.m_script.m_destroyed);
    // The clones belong to the result sets, which read their columns.
    ASSERT_EQ(2u, results->GetResultsCount());
    EXPECT_EQ(3u, results->GetCurrentResult()->GetSelectColumns()->GetColumnCount());
}

TEST_F(ResultFactoryTest, CoalescingGivesOneResultOverEverySet)
{
    // The option is set before the context is first used for a factory, because a context caches
    // the connection's values and would not notice a later change.
    m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_PARAM_ARRAY_SELECTS,
                                     AttributeData::MakeNewUInt32AttributeData(2));
    MaterializeTreesOf({{4, 0, 0}});
    AutoPtr<ETResultSetFactory> factory = Factory();
    AutoPtr<Tavro::DSI::IResults> results = Run(*factory, 3);
    ASSERT_EQ(1u, results->GetResultsCount());
    Tavro::DSI::IResult* result = results->GetCurrentResult();
    result->SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    // Each of the three sets yields the single row with 4, and the one result reads them one after
    // another: 4, 4, 4.
    EXPECT_EQ(std::vector<int32_t>({4, 4, 4}), ReadAll(*result));
    result->CloseCursor();
}

TEST_F(ResultFactoryTest, TheTreeLogShowsTheNewestTreeAndNoneBeforeTheFirst)
{
    AutoPtr<ETResultSetFactory> factory = Factory();
    EXPECT_TRUE(
        RaisesInternal("InvalidOperation", "GetETreeLog", RESULT_SET_FACTORY_SOURCE, [&] { factory->GetETreeLog(); }));
    size_t made = 0;
    m_executor.m_script.m_make = [&](AEStatement*) {
        ScriptedRelation* relation = new ScriptedRelation(3, {});
        // The second tree shows a child below its relation.
        if (1 == made++)
        {
            relation->AddChild(AutoPtr<ETNode>(new ETBooleanTrue()));
        }
        m_trees.push_back(TreeOver(relation));
        return SharedPtr<ETStatement>(m_trees.back().Get());
    };
    Run(*factory, 1);
    // Each level of the tree is indented by four more spaces, and the scripted relation prints
    // under its base's name.
    EXPECT_EQ("ETQuery\n    FakeRelation", factory->GetETreeLog().GetAsUTF8());
    Run(*factory, 1);
    EXPECT_EQ("ETQuery\n    FakeRelation\n        ETBooleanTrue", factory->GetETreeLog().GetAsUTF8());
}

TEST_F(ResultFactoryTest, AMaterializedProcedureCallIsNoQueryAndItsCloneIsFreed)
{
    m_executor.m_script.m_make = [](AEStatement*) {
        return SharedPtr<ETStatement>(new ETProcedureCall(AutoPtr<ETRelationalExpr>(new EmptyProcedure())));
    };
    AutoPtr<ETResultSetFactory> factory = Factory();
    // Two sets are announced so that set 1 runs on a clone; with one set the prepared query would
    // be used and there would be no copy to free.
    AutoPtr<ETResultFactory::Execution> execution = factory->Execute(2, false, UnusedExecutionContext());
    // The clone of set 1 and the statement are freed (AddressSanitizer
    // reports them otherwise).
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetAsQuery", "ETree/Statement/ETStatement",
                               [&] { execution->ExecuteCurrentParameterSet(1, {}, {}, nullptr); }));
    EXPECT_EQ(1u, m_clones);
    // A set that fails while its tree is being taken over leaves the factory as before: no current
    // tree, and not marked as executed.
    EXPECT_TRUE(factory->GetCurrentTree().IsNull());
    EXPECT_FALSE(factory->HasExecutedBefore());
}

TEST_F(ResultFactoryTest, ExecutingNoSetAndResultsWithoutAnExecutionAreRefused)
{
    AutoPtr<ETResultSetFactory> factory = Factory();
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", RESULT_SET_FACTORY_SOURCE,
                               [&] { factory->Execute(0, false, UnusedExecutionContext()); }));
    // The check on the number of sets comes before the execution is registered, so the refusal
    // leaves the factory free.
    EXPECT_FALSE(factory->HasCurrentExecution());
    NoStatuses statuses;
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetResults", RESULT_SET_FACTORY_SOURCE,
                               [&] { factory->GetResults(AutoPtr<ETResultFactory::Execution>(), statuses); }));
    // The materializer's own refusal (of a kind the engine never evaluates:
    // EXCEPT is the data source's to run) reaches the caller unchanged.
    FerrowTest::MemoryCoercionHandler handler;
    // The set operation keeps working with the handler through its address, so the handler is
    // declared first and outlives the query.
    AEQuery except(AutoPtr<AEQueryOperation>(new AEExcept(&handler, AutoPtr<AERelationalExpr>(new AETable(m_table)),
                                                          AutoPtr<AERelationalExpr>(new AETable(m_table)), false)));
    AutoPtr<ETResultFactory> refusing = ETResultFactory::Create(except, Context());
    // Making the factory and starting the execution both succeed for this statement; the refusal
    // comes when the first set is materialized.
    AutoPtr<ETResultFactory::Execution> execution = refusing->Execute(1, false, UnusedExecutionContext());
    EXPECT_EQ("SetOperationNotSupported",
              FerrowTest::RaisedKey([&] { execution->ExecuteCurrentParameterSet(1, {}, {}, nullptr); }));
}

// The execution-tree log file, in a log directory of its own.
namespace {

// This uses the fixture as a plain local object inside another test. The empty TestBody makes the
// class concrete and the using declarations open the protected members. The test framework does
// not run SetUp on such an object, so it has just what its constructors provide.
class TreeLogEngine : public ResultFactoryTest
{
public:
    void TestBody() override {}
    using ResultFactoryTest::Context;
    using ResultFactoryTest::m_engine;
    using ResultFactoryTest::m_executor;
};

class ETreeLogTest : public LogTesting::ScratchLogTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the settings below need its scratch directory in m_dir.
        LogTesting::ScratchLogTest::SetUp();
        // The level stays at 0 for every case, so whether a tree is written depends on the
        // engine's switch and not on the level.
        UseSettings("LogLevel=0\nLogPath=" + m_dir + "\n");
    }

    // The file's lines after logging one tree with the switch set so.
    std::vector<std::string> LogWithSwitch(const char* in_switch)
    {
        TreeLogEngine engine;
        engine.m_engine->SetProperty(DSIEXT_ENGINE_LOG_EXECUTION_TREE,
                                     AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_switch)).Detach());
        BareFactory factory(engine.Context(), false, false);
        ETBooleanTrue root;
        // The same root is logged twice on purpose: LogETree writes at each call and does not skip
        // a tree it has seen. Avoiding repeats is left to its callers.
        factory.LogETree(&root);
        factory.LogETree(&root);
        return LogTesting::SplitLines(LogTesting::ReadText(Path("ETree.log")));
    }
};

} // namespace

TEST_F(ETreeLogTest, OnlyAnUpperCaseYWritesTheHeadingAndTheTree)
{
    // The two silent switches are tried first because all three calls read the same log file,
    // where lines written under "Y" could otherwise remain.
    EXPECT_TRUE(LogWithSwitch("y").empty());
    EXPECT_TRUE(LogWithSwitch("N").empty());
    const std::vector<std::string> lines = LogWithSwitch("Y");
    // Two calls with two lines each, a heading and the one-node tree.
    ASSERT_EQ(4u, lines.size());
    const std::string heading = "ETree " + std::string(58, '=');
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(LogTesting::LinePattern("TRACE", "Tavro::SQLEngine::ETResult::LogETree", heading, false))))
        << lines[0];
    // Just the start of the line is compared, since what follows "Node=" is not fixed.
    EXPECT_EQ(0u, lines[1].find("ETBooleanTrue (Node="));
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(".*" + heading)));
}

TEST_F(ETreeLogTest, AReusedTreeIsLoggedOncePerMaterialization)
{
    TreeLogEngine engine;
    engine.m_engine->SetProperty(DSIEXT_ENGINE_LOG_EXECUTION_TREE,
                                 AttributeData::MakeNewWStringAttributeData(tavro_wstring("Y")).Detach());
    BindingTesting::ReadLog log;
    engine.m_executor.m_script.m_make = [&log](AEStatement* in_statement) {
        return SharedPtr<ETStatement>(new BindingTesting::ReadingStatement(*in_statement, log));
    };
    size_t clones = 0;
    BindingTesting::ValuesStatement statement(&clones);
    AutoPtr<ETResultFactory> factory = ETResultFactory::Create(statement, engine.Context());
    // The three executions run on one factory, so a tree kept from one can serve the next. Each
    // must be handed to GetResults before the loop goes round, as a factory allows one execution
    // at a time.
    for (uint64_t sets : {3, 3, 2})
    {
        AutoPtr<ETResultFactory::Execution> execution =
            factory->Execute(sets, false, BindingTesting::UnusedExecutionContext());
        for (uint64_t set = 1; set <= sets; ++set)
        {
            execution->ExecuteCurrentParameterSet(set, {}, {}, nullptr);
        }
        BindingTesting::Statuses statuses(sets);
        factory->GetResults(std::move(execution), statuses);
    }
    // 3 + 3 + 2 sets were run, so reusing a tree did not skip any of them.
    EXPECT_EQ(8u, log.m_sets.size());
    // Built for three sets, kept for the next three, built again for two.
    size_t headings = 0;
    for (const std::string& line : LogTesting::SplitLines(LogTesting::ReadText(Path("ETree.log"))))
    {
        headings += (std::string::npos != line.find("ETree ====")) ? 1 : 0;
    }
    // Logging once per execution would give 3 headings and once per set 8; 2 shows that the second
    // execution reused the first one's tree without logging it again.
    EXPECT_EQ(2u, headings);
}
