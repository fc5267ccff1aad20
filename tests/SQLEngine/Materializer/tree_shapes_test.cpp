// The execution trees the engine's materializer builds for statements from
// SQL text: which frame a subquery gets and whether it has a memory scope of
// its own, the rows of an INSERT's VALUES, the set operations the engine
// leaves to the data source, and the cached scan of result caching.
#include "materializer_testing.h"

#include "SqliteOracle.h"
#include "SQLEngine/AEAetBuilder.h"
#include "DSI/IQueryExecutor.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "SQLEngine/Materializer/MemScopeTreeNode.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

using namespace MaterializerTesting;

namespace {

using Tavro::Support::AttributeData;
using Tavro::Support::tavro_wstring;

class TreeShapesTest : public MaterializerTest
{
protected:
    // Subqueries of predicates are built by a fresh materializer the
    // executor makes: the context needs a real one.
    TreeShapesTest() : m_executorEngine(Engine()), m_executor(m_executorEngine->Prepare(tavro_wstring(L"SELECT 1")))
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                                         AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"N")));
        UseContextOf(*m_engine);
        dynamic_cast<DSIExtQueryExecutor&>(*m_executor).GetExecutorContext()->SetWarningListener(&m_warnings);
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
    }
    ~TreeShapesTest() override
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    }

    // Materializing goes on in a new context of the engine, which takes the
    // engine's switches as they are now.
    void UseContextOf(FerrowTest::MemoryDataEngine& io_engine)
    {
        m_context = std::make_unique<DSIExtExecutorContext>(io_engine.GetSharedContext(),
                                                            dynamic_cast<DSIExtQueryExecutor*>(m_executor.Get()));
        m_context->SetWarningListener(&m_warnings);
    }

    AutoPtr<AEStatement> Statement(const std::string& in_sql)
    {
        m_trees.push_back(PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true));
        return AEAetBuilder::Build(m_trees.back()->GetRootNode(), m_engine.get());
    }

    // The statement's execution tree.
    SharedPtr<ETStatement> Materialized(AEStatement& io_statement)
    {
        m_materializer = std::make_unique<ETTavroMaterializer>(m_context.get());
        return m_materializer->Materialize(&io_statement);
    }

    // Every node of the tree in pre-order.
    static std::vector<ETNode*> Nodes(ETNode* in_root)
    {
        std::vector<ETNode*> nodes;
        std::function<void(ETNode*)> walk = [&](ETNode* in_node) {
            nodes.push_back(in_node);
            for (size_t index = 0; index < in_node->GetChildCount(); ++index)
            {
                walk(in_node->GetChild(index));
            }
        };
        walk(in_root);
        return nodes;
    }

    template <ETNodeType Type>
    static std::vector<ETNode*> NodesOf(ETNode* in_root)
    {
        std::vector<ETNode*> found;
        for (ETNode* node : Nodes(in_root))
        {
            if (Type == node->GetNodeType())
            {
                found.push_back(node);
            }
        }
        return found;
    }

    void SetEngineSwitch(DSIExtDataEnginePropertyKey in_key, const char* in_value)
    {
        m_switchedEngines.push_back(Engine());
        m_switchedEngines.back()->SetProperty(
            in_key, AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_value)).Detach());
        m_switchedEngines.back()->CreateContext();
        UseContextOf(*m_switchedEngines.back());
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_executorEngine;
    std::vector<std::unique_ptr<FerrowTest::MemoryDataEngine>> m_switchedEngines;
    AutoPtr<Tavro::DSI::IQueryExecutor> m_executor;
    FerrowTest::QuietWarningListener m_warnings;
    std::unique_ptr<ETTavroMaterializer> m_materializer;
};

} // namespace

TEST_F(TreeShapesTest, AnUncorrelatedInSubqueryIsCachedWholeAndACorrelatedOneGetsAFrameWithItsOwnScope)
{
    for (const uint16_t compress : {0, 1})
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_SHOULD_COMPRESS,
                                         AttributeData::MakeNewUInt16AttributeData(compress));
        AutoPtr<AEStatement> uncorrelated = Statement("SELECT a FROM t WHERE b IN (SELECT f FROM u)");
        SharedPtr<ETStatement> tree = Materialized(*uncorrelated);
        EXPECT_EQ(1u, NodesOf<ET_NT_RX_CACHE>(tree.Get()).size()) << compress;
        EXPECT_TRUE(NodesOf<ET_NT_RX_SUBQUERY>(tree.Get()).empty()) << compress;
    }

    AutoPtr<AEStatement> correlated = Statement("SELECT a FROM t WHERE b IN (SELECT f FROM u WHERE u.a = t.c)");
    SharedPtr<ETStatement> tree = Materialized(*correlated);
    EXPECT_TRUE(NodesOf<ET_NT_RX_CACHE>(tree.Get()).empty());
    const std::vector<ETNode*> frames = NodesOf<ET_NT_RX_SUBQUERY>(tree.Get());
    ASSERT_EQ(1u, frames.size());
    ETSubQuery* frame = static_cast<ETSubQuery*>(frames[0]);
    EXPECT_TRUE(frame->IsCorrelated());
    EXPECT_NE(nullptr, frame->GetScopeManager());
    // The scope was closed again: only the root is left, none open.
    EXPECT_EQ(0u, m_materializer->GetMaterializerContext()->GetOpenScopeCount());
    EXPECT_EQ(1u, m_materializer->GetMaterializerContext()->GetRootScope()->GetSubScopes().size());
}

TEST_F(TreeShapesTest, ADerivedTableGetsAFrameWithoutAScopeRecordedOnItsNode)
{
    AutoPtr<AEStatement> query = Statement("SELECT x FROM (SELECT a AS x FROM t WHERE b > 1) AS s WHERE x < 5");
    SharedPtr<ETStatement> tree = Materialized(*query);
    const std::vector<ETNode*> frames = NodesOf<ET_NT_RX_SUBQUERY>(tree.Get());
    ASSERT_EQ(1u, frames.size());
    EXPECT_FALSE(static_cast<ETSubQuery*>(frames[0])->IsCorrelated());
    EXPECT_EQ(nullptr, static_cast<ETSubQuery*>(frames[0])->GetScopeManager());
    for (AETreeWalker walker(query.Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_SUBQUERY == node->GetNodeType())
        {
            EXPECT_EQ(frames[0], static_cast<AERelationalExpr*>(node)->GetMaterializedExpr());
        }
    }
    // Both selections stay: the table took neither condition.
    EXPECT_EQ(2u, NodesOf<ET_NT_RX_SELECT>(tree.Get()).size());
}

TEST_F(TreeShapesTest, TheRowsOfAnInsertAreOneTableConstructorInTheOrderWritten)
{
    AutoPtr<AEStatement> insert = Statement("INSERT INTO u (a, f) VALUES (1, 10), (2, 20)");
    AEInsertionTable* rows = nullptr;
    for (AETreeWalker walker(insert.Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_INSERTIONTABLE == node->GetNodeType())
        {
            rows = static_cast<AERelationalExpr*>(node)->GetAsInsertionTable();
        }
    }
    ASSERT_NE(nullptr, rows);
    ETTavroMaterializer materializer(m_context.get());
    m_context->SetCurrentlyMaterializingStatement(insert.Get());
    AutoPtr<ETRelationalExpr> values = materializer.MaterializeInsertionTable(rows, nullptr);
    m_context->SetCurrentlyMaterializingStatement(nullptr);
    ASSERT_EQ(ET_NT_RX_TABLE_CONSTRUCTOR, values->GetNodeType());
    values->Open(ETRelationalExpr::Context());
    EXPECT_EQ((FerrowTest::OracleRows{{"1", "10"}, {"2", "20"}}),
              FerrowTest::ReadAllRows(*values, {SQL_INTEGER, SQL_INTEGER}));
    values->Close();
}

TEST_F(TreeShapesTest, SetOperationsTheDataSourceDidNotTakeAreRefused)
{
    for (const auto& operation : {std::make_pair("EXCEPT", "MaterializeExcept"),
                                  std::make_pair("INTERSECT", "MaterializeIntersect")})
    {
        AutoPtr<AEStatement> query = Statement(std::string("SELECT a FROM t ") + operation.first + " SELECT a FROM u");
        EXPECT_EQ(std::string("InvalidOperation|") + operation.second + "|Materializer/ETTavroMaterializer",
                  RaisedWithParameters([&] { Materialized(*query); }));
    }
}

TEST_F(TreeShapesTest, ResultCachingScansACacheableTableThroughACache)
{
    for (const char* caching : {"N", "Y"})
    {
        SetEngineSwitch(DSIEXT_ENGINE_RESULT_CACHING, caching);
        AutoPtr<AEStatement> query = Statement("SELECT a FROM t");
        for (AETreeWalker walker(query.Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_TABLE == node->GetNodeType())
            {
                static_cast<AERelationalExpr*>(node)->SetCanUseCache(true);
            }
        }
        SharedPtr<ETStatement> tree = Materialized(*query);
        const bool isOn = std::string("Y") == caching;
        EXPECT_EQ(isOn ? 1u : 0u, NodesOf<ET_NT_RX_CACHED_TABLE>(tree.Get()).size()) << caching;
        EXPECT_EQ(isOn ? 0u : 1u, NodesOf<ET_NT_RX_TABLE>(tree.Get()).size()) << caching;
    }
}

TEST_F(TreeShapesTest, AQueryWithoutFromReadsTheDummyTable)
{
    AutoPtr<AEStatement> query = Statement("SELECT 1 + 2");
    SharedPtr<ETStatement> tree = Materialized(*query);
    ASSERT_EQ(1u, NodesOf<ET_NT_RX_DUMMY_TABLE>(tree.Get()).size());
    EXPECT_EQ(ET_NT_RX_PROJECT, static_cast<ETQuery&>(*tree).GetRelationalExpr()->GetNodeType());
}
