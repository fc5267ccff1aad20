// The fixture of the tests that materialize whole statements built from SQL
// text on the in-memory engine with the engine's own materializer, and look
// at the execution trees it builds.
#pragma once

#include "materializer_testing.h"

#include "SQLEngine/AEAetBuilder.h"
#include "DSI/IQueryExecutor.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MaterializerTesting {

class StatementMaterializingTest : public MaterializerTest
{
protected:
    // Subqueries of predicates are built by a fresh materializer the
    // executor makes: the context needs a real one.
    StatementMaterializingTest()
        : m_executorEngine(Engine()),
          m_executor(m_executorEngine->Prepare(Tavro::Support::tavro_wstring(L"SELECT 1")))
    {
        m_setup.m_connection.SetProperty(
            Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
            Tavro::Support::AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring(L"N")));
        UseContextOf(*m_engine);
        dynamic_cast<DSIExtQueryExecutor&>(*m_executor).GetExecutorContext()->SetWarningListener(&m_warnings);
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
    }
    ~StatementMaterializingTest() override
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

    // The statement's execution tree, built by in_materializer when given,
    // else by a new materializer of the engine's.
    SharedPtr<ETStatement> Materialized(AEStatement& io_statement, ETMaterializer* in_materializer = nullptr)
    {
        if (nullptr != in_materializer)
        {
            return in_materializer->Materialize(&io_statement);
        }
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
        m_switchedEngines.back()->SetProperty(in_key, Tavro::Support::AttributeData::MakeNewWStringAttributeData(
                                                          Tavro::Support::tavro_wstring(in_value))
                                                          .Detach());
        m_switchedEngines.back()->CreateContext();
        UseContextOf(*m_switchedEngines.back());
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_executorEngine;
    std::vector<std::unique_ptr<FerrowTest::MemoryDataEngine>> m_switchedEngines;
    AutoPtr<Tavro::DSI::IQueryExecutor> m_executor;
    FerrowTest::QuietWarningListener m_warnings;
    std::unique_ptr<ETTavroMaterializer> m_materializer;
};

} // namespace MaterializerTesting
