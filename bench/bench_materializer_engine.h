// The in-memory engine over a catalog, the parser's connection and an
// executor context for the materializer, around one materializer
// benchmark: statements are built from text over the catalog's tables.
#pragma once

#include "MemoryEngineContext.h"
#include "Parser/parser_testing.h"
#include "QuietWarningListener.h"

#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <memory>

namespace FerrowBench {

// Members are built in declaration order and destroyed in reverse, so each one here must stay
// below those it uses. A statement from Build should be destroyed before the engine, as happens
// when it is declared after it.
class MaterializerBenchEngine
{
public:
    // in_catalog is moved from first, so m_context has to be built from the member m_catalog; the
    // parameter is empty by then.
    explicit MaterializerBenchEngine(std::shared_ptr<FerrowTest::MemoryCatalog> in_catalog)
        : m_catalog(std::move(in_catalog)), m_context(m_catalog),
          m_executorContext(m_context.GetEngine().GetSharedContext(),
                            reinterpret_cast<Tavro::SQLEngine::DSIExtQueryExecutor*>(&m_context.GetEngine()))
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
        m_executorContext.SetWarningListener(&m_warnings);
    }
    ~MaterializerBenchEngine()
    {
        // Runs before any member is destroyed, so member destructors can't count on the converter
        // factory.
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    }

    // Each call parses in_sql afresh and hands the caller a new statement; the parse tree is
    // released on return.
    Tavro::Support::AutoPtr<Tavro::SQLEngine::AEStatement> Build(const Tavro::Support::tavro_wstring& in_sql)
    {
        Tavro::Support::AutoPtr<Tavro::SQLEngine::PSRootParseNode> tree =
            Tavro::SQLEngine::PSParser::Parse(&m_connection, in_sql, true);
        return Tavro::SQLEngine::AEAetBuilder::Build(tree->GetRootNode(), &m_context.GetEngine());
    }

    // The reference is to a member, valid only while the engine lives; successive materializers
    // may share it.
    Tavro::SQLEngine::DSIExtExecutorContext& GetExecutorContext() { return m_executorContext; }

protected:
    FerrowTest::TypedDataSingletons m_types;
    std::shared_ptr<FerrowTest::MemoryCatalog> m_catalog;
    FerrowTest::MemoryEngineContext m_context;
    ParserTesting::LimitConnection m_connection;
    FerrowTest::QuietWarningListener m_warnings;
    // Declared last because it is constructed from m_context's engine and is given a pointer to
    // m_warnings: it goes first, while both still exist.
    Tavro::SQLEngine::DSIExtExecutorContext m_executorContext;
};

} // namespace FerrowBench
