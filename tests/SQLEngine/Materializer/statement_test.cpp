// Statements through the materializer's entry: the statement being
// materialized is named on the executor context only meanwhile, the kinds
// the engine cannot run are refused, a query builds its memory manager
// after its tree, and a statement materialized again binds to nothing of
// the tree before.
#include "materializer_testing.h"

#include "../AETree/ae_tree_testing.h"
#include "../AETree/table_relation_testing.h"
#include "../ETree/TestConsumer.h"
#include "DSI/DSIResults.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/ETree/Statement/ETProcedureCall.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETStatementMaterializer.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "SQLEngine/Materializer/MemScopeTreeNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace MaterializerTesting;

namespace {

class StatementTest : public MaterializerTest
{
protected:
    // SELECT a, <proxy of a> FROM t WHERE a = 1 AND b = 2: a projection over
    // a selection over the table the builder made for the FROM list.
    AutoPtr<AEQuery> Query()
    {
        AutoPtr<AEBooleanExpr> condition = Where("SELECT a FROM t WHERE a = 1 AND b = 2");
        AutoPtr<AERelationalExpr> table = std::move(m_relations.back());
        m_relations.pop_back();
        AERelationalExpr* tableNode = table.Get();
        AutoPtr<AERelationalExpr> select(new AESelect(std::move(table), std::move(condition)));
        AutoPtr<AEValueList> list(new AEValueList());
        SharedPtr<AEValueExpr> column(new AEColumn(tableNode->GetAsNamedRelationalExpr(), 0));
        list->AddNode(column);
        list->AddNode(SharedPtr<AEValueExpr>(new AEProxyColumn(column, m_scope.Get(), tableNode, 0)));
        AutoPtr<AERelationalExpr> project(new AEProject(std::move(select), std::move(list)));
        return AutoPtr<AEQuery>(new AEQuery(AutoPtr<AEQueryOperation>(project.Detach())));
    }

    // Every column reference and proxy of the tree.
    static std::vector<AEValueExpr*> References(AENode* in_root)
    {
        std::vector<AEValueExpr*> references;
        for (AETreeWalker walker(in_root); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if ((AE_NT_VX_COLUMN == node->GetNodeType()) || (AE_NT_VX_PROXYCOLUMN == node->GetNodeType()))
            {
                references.push_back(node->GetAsValueExpr());
            }
        }
        return references;
    }

    static void Link(AEValueExpr* in_reference, ETRelationalExpr* in_relation)
    {
        if (AE_NT_VX_COLUMN == in_reference->GetNodeType())
        {
            in_reference->GetAsColumn()->SetMaterializedRelationalExpr(in_relation);
            in_reference->GetAsColumn()->SetColumnNum(0);
        }
        else
        {
            in_reference->GetAsProxyColumn()->SetMaterializedRelationalExpr(in_relation);
        }
    }
};

const char* const STATEMENT_SOURCE = "Materializer/ETStatementMaterializer";

// A driver procedure "p" without parameters returning one table.
class TableProcedure : public DSIExtProcedure
{
public:
    TableProcedure()
        : DSIExtProcedure(Tavro::Support::tavro_wstring(""), Tavro::Support::tavro_wstring(""),
                          Tavro::Support::tavro_wstring("p"))
    {
        m_results.AddResult(new AETreeTesting::TestResultSet("r", {{"first"}}));
    }
    void Execute(std::vector<DSIExtParameterValue>*) override {}
    std::vector<Tavro::DSI::IParameterMetadata*>* GetParameters() override { return nullptr; }

protected:
    Tavro::DSI::IResults* DoGetResults() override { return &m_results; }

private:
    Tavro::DSI::DSIResults m_results;
};

} // namespace

TEST_F(StatementTest, AQueryIsBuiltOverItsRootWithTheStatementNamedMeanwhile)
{
    AutoPtr<AEQuery> query = Query();
    RecordingMaterializer recording(m_context.get());
    std::vector<AEStatement*> named;
    recording.m_hook = [&](const std::string&, AENode*) {
        named.push_back(m_context->GetCurrentlyMaterializingStatement());
    };
    SharedPtr<ETStatement> statement = recording.Materialize(query.Get());
    EXPECT_EQ(nullptr, m_context->GetCurrentlyMaterializingStatement());
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(std::vector<AEStatement*>(named.size(), query.Get()), named);

    // The root is asked for nothing; it is the query's relation.
    const Call& root = recording.m_calls.front();
    EXPECT_EQ("MaterializeProject", root.m_operation);
    EXPECT_EQ(nullptr, root.m_container);
    ETQuery* built = statement->GetAsQuery();
    ASSERT_NE(nullptr, built);
    EXPECT_EQ(root.m_result, built->GetRelationalExpr());
    // A statement without memory consumers needs no memory.
    ASSERT_NE(nullptr, built->GetMemoryManager());
    EXPECT_EQ(0u, built->GetMemoryManager()->GetRootScope()->GetNumConsumer());
    EXPECT_EQ(0u, built->GetMemoryManager()->GetRootScope()->GetRequiredMemory());
    EXPECT_EQ(0u, recording.GetMaterializerContext()->GetOpenScopeCount());
}

TEST_F(StatementTest, AnErrorLeavesNoStatementNamedAndNestingIsRefused)
{
    AutoPtr<AEQuery> query = Query();
    RecordingMaterializer recording(m_context.get());
    recording.m_hook = [](const std::string& in_operation, AENode*) {
        if ("MaterializeTable" == in_operation)
        {
            SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
        }
    };
    EXPECT_EQ("FeatureNotSupported", RaisedKey([&] { recording.Materialize(query.Get()); }));
    EXPECT_EQ(nullptr, m_context->GetCurrentlyMaterializingStatement());
    recording.m_hook = nullptr;
    EXPECT_FALSE(recording.Materialize(query.Get()).IsNull());

    // Materializations on one context do not nest; the outer mark stays.
    AutoPtr<AEQuery> outer = Query();
    m_context->SetCurrentlyMaterializingStatement(outer.Get());
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { recording.Materialize(query.Get()); }));
    EXPECT_EQ(outer.Get(), m_context->GetCurrentlyMaterializingStatement());
    m_context->SetCurrentlyMaterializingStatement(nullptr);
}

TEST_F(StatementTest, AQueryOverAnOperationThatIsNoRelationIsRefusedBeforeAnythingIsBuilt)
{
    using Operation = AETreeTesting::KindLeaf<AEQueryOperation, AE_NT_VX_LITERAL>;
    AEQuery query{AutoPtr<AEQueryOperation>(new Operation())};
    RecordingMaterializer recording(m_context.get());
    EXPECT_EQ("InvalidArgument|Materializer/ETMaterializer",
              RaisedWithParameters([&] { recording.Materialize(&query); }));
    EXPECT_TRUE(recording.m_calls.empty());
    EXPECT_EQ(nullptr, m_context->GetCurrentlyMaterializingStatement());
}

TEST_F(StatementTest, TheKindsTheEngineCannotRunAreRefusedNamingTheirVisit)
{
    RecordingMaterializer recording(m_context.get());
    ETStatementMaterializer statements(&recording);
    // No statement class exists for most of them: their visits are called
    // with a stand-in the refusal never reads.
    int standIn = 0;
    void* node = &standIn;
    const std::vector<std::pair<std::string, std::function<void()>>> refused = {
        {"VisitAlterTable", [&] { statements.VisitAlterTable(static_cast<AEAlterTable*>(node)); }},
        {"VisitCreateView", [&] { statements.VisitCreateView(static_cast<AECreateView*>(node)); }},
        {"VisitDropView", [&] { statements.VisitDropView(static_cast<AEDropView*>(node)); }},
        {"VisitGrant", [&] { statements.VisitGrant(static_cast<AEGrant*>(node)); }},
        {"VisitMerge", [&] { statements.VisitMerge(static_cast<AEMerge*>(node)); }},
        {"VisitRevoke", [&] { statements.VisitRevoke(static_cast<AERevoke*>(node)); }},
        {"VisitSetCatalog", [&] { statements.VisitSetCatalog(static_cast<AESetCatalog*>(node)); }},
        {"VisitSetSchema", [&] { statements.VisitSetSchema(static_cast<AESetSchema*>(node)); }},
    };
    for (const auto& visit : refused)
    {
        EXPECT_EQ("InvalidOperation|" + visit.first + "|" + STATEMENT_SOURCE, RaisedWithParameters(visit.second));
    }
    EXPECT_TRUE(recording.m_calls.empty());
    EXPECT_EQ(std::string("InvalidArgument|") + STATEMENT_SOURCE,
              RaisedWithParameters([&] { ETStatementMaterializer(nullptr); }));
    EXPECT_EQ(std::string("InvalidArgument|") + STATEMENT_SOURCE,
              RaisedWithParameters([&] { statements.Materialize(nullptr); }));
    // A node that is no statement reaches DefaultVisit.
    AutoPtr<AETable> table = AETreeTesting::MakeTable("t", {"a"});
    EXPECT_EQ("InvalidOperation|DefaultVisit|AENodeVisitor",
              RaisedWithParameters([&] { statements.VisitTable(table.Get()); }));

    // DML goes to its own materializer, which asks for the target table
    // first (the marker it gets is no driver table, so it goes no further).
    AEInsertDefaults insert(AETreeTesting::MakeTable("t", {"a"}));
    EXPECT_NE("", RaisedWithParameters([&] { recording.Materialize(&insert); }));
    ASSERT_EQ(1u, recording.m_calls.size());
    EXPECT_EQ("MaterializeTable", recording.m_calls.front().m_operation);
    EXPECT_EQ(insert.GetOperand(), recording.m_calls.front().m_node);
    EXPECT_EQ(nullptr, recording.m_calls.front().m_container);
    EXPECT_EQ(nullptr, m_context->GetCurrentlyMaterializingStatement());
}

TEST_F(StatementTest, AProcedureCallIsBuiltOverItsProcedure)
{
    AEProcedureCall call(AutoPtr<AEProcedure>(
        new AEProcedure(SharedPtr<DSIExtProcedure>(new TableProcedure()), AutoPtr<AEValueList>(), false)));
    RecordingMaterializer recording(m_context.get());
    AEStatement* named = nullptr;
    recording.m_hook = [&](const std::string&, AENode*) { named = m_context->GetCurrentlyMaterializingStatement(); };
    SharedPtr<ETStatement> statement = recording.Materialize(&call);
    EXPECT_EQ(&call, named);
    EXPECT_EQ(nullptr, m_context->GetCurrentlyMaterializingStatement());
    ASSERT_EQ(std::vector<std::string>{"MaterializeProcedure"}, recording.Operations());
    EXPECT_EQ(call.GetOperand(), recording.m_calls.front().m_node);
    EXPECT_EQ(nullptr, recording.m_calls.front().m_container);
    EXPECT_EQ(ET_NT_STMT_PROCEDURE_CALL, statement->GetNodeType());
    EXPECT_EQ(recording.m_calls.front().m_result, statement->GetChild(0));
}

// The result factories materialize a prepared statement again on the same
// tree once the last results are gone: the column references and proxies
// still naming relations of that tree must bind to nothing of it.
TEST_F(StatementTest, AStatementMaterializedAgainBindsOnlyToItsNewTree)
{
    AutoPtr<AEQuery> query = Query();
    const std::vector<AEValueExpr*> references = References(query.Get());
    ASSERT_EQ(4u, references.size());
    {
        RecordingMaterializer first(m_context.get());
        // What join re-binding and aggregation write: links to nodes of the
        // tree being built, which go with its statement.
        AutoPtr<ETRelationalExpr> join(new MarkerRelation(ET_NT_RX_CROSS_JOIN));
        first.m_hook = [&](const std::string& in_operation, AENode*) {
            if ("MaterializeProject" == in_operation)
            {
                for (AEValueExpr* reference : references)
                {
                    Link(reference, join.Get());
                }
            }
        };
        SharedPtr<ETStatement> statement = first.Materialize(query.Get());
        ASSERT_EQ(join.Get(), references.front()->GetAsColumn()->GetMaterializedRelationalExpr());
        // The results are closed: the tree and its nodes are freed.
    }
    // Reset, as the result factories call it, leaves those links.
    query->Reset();
    ASSERT_NE(nullptr, references.front()->GetAsColumn()->GetMaterializedRelationalExpr());

    RecordingMaterializer again(m_context.get());
    SharedPtr<ETStatement> statement = again.Materialize(query.Get());
    // Reading a freed relation here would fail under AddressSanitizer.
    EXPECT_EQ(std::vector<ETRelationalExpr*>(references.size(), nullptr), again.m_columnLinks);
    AEColumn* column = references.front()->GetAsColumn();
    EXPECT_EQ(0u, column->GetColumnNum());
    EXPECT_TRUE(column->IsEqual(references[2]));
    for (AENode* node : {static_cast<AENode*>(query->GetOperand()), static_cast<AENode*>(references[1])})
    {
        EXPECT_NE(nullptr, again.CallFor(node));
    }
}

// The scope tree of one statement: consumers registered by a materializer
// that borrowed the context land in the scope that was innermost, and the
// statement's memory manager holds every scope's manager.
TEST_F(StatementTest, ANestedMaterializerBorrowsTheScopesAndGivesThemBack)
{
    AutoPtr<AEQuery> query = Query();
    ETreeTesting::TestConsumer outer(3 * ETreeTesting::MIB);
    ETreeTesting::TestConsumer correlated(5 * ETreeTesting::MIB);
    RecordingMaterializer recording(m_context.get());
    ETMaterializerContext* scopes = nullptr;
    recording.m_hook = [&](const std::string& in_operation, AENode*) {
        if ("MaterializeTable" != in_operation)
        {
            return;
        }
        scopes = recording.GetMaterializerContext();
        ETTavroMaterializer nested(m_context.get());
        nested.TakeMaterializerContext(&recording);
        EXPECT_EQ(nullptr, recording.GetMaterializerContext());
        ASSERT_EQ(scopes, nested.GetMaterializerContext());
        nested.GetMaterializerContext()->AddMemConsumer(&outer);
        nested.GetMaterializerContext()->AddSubScope();
        nested.GetMaterializerContext()->AddMemConsumer(&correlated);
        MemScopeManager* subScope = nested.GetMaterializerContext()->GetScopeManager();
        EXPECT_NE(nullptr, subScope);
        recording.TakeMaterializerContext(&nested);
    };
    SharedPtr<ETStatement> statement = recording.Materialize(query.Get());
    ASSERT_EQ(scopes, recording.GetMaterializerContext());
    MemScopeTreeNode* root = scopes->GetRootScope();
    EXPECT_EQ(std::vector<IMemoryConsumer*>{&outer}, root->GetConsumers());
    ASSERT_EQ(1u, root->GetSubScopes().size());
    EXPECT_EQ(std::vector<IMemoryConsumer*>{&correlated}, root->GetSubScopes()[0]->GetConsumers());
    MemScopeManager* manager = statement->GetAsQuery()->GetMemoryManager()->GetRootScope();
    EXPECT_EQ(2u, manager->GetNumConsumer());
    EXPECT_EQ(8 * ETreeTesting::MIB, manager->GetRequiredMemory());

    // Materializing again replaces the scope tree; the first statement keeps
    // its memory manager.
    recording.m_hook = nullptr;
    SharedPtr<ETStatement> second = recording.Materialize(query.Get());
    EXPECT_EQ(0u, second->GetAsQuery()->GetMemoryManager()->GetRootScope()->GetNumConsumer());
    EXPECT_TRUE(recording.GetMaterializerContext()->GetRootScope()->GetConsumers().empty());
    EXPECT_EQ(2u, statement->GetAsQuery()->GetMemoryManager()->GetRootScope()->GetNumConsumer());
}
