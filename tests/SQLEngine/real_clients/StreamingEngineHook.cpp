// Makes every statement of a test driver library run through the engine's
// own query executor with data pushed during the execution: any text
// prepares as one statement with one VARCHAR parameter, and each set reports
// as its row count the length of the value pushed for it, so that a client
// through a driver manager sees what reached the execution. Linked after
// the test driver's objects, so the hooks it sets are constructed first.
#include "AETree/LeafStatement.h"
#include "MemoryDataEngine.h"
#include "TestDSIDriver.h"

#include "DSI/DSIResults.h"
#include "DSI/DSIRowCountResult.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/Results/ETResultFactory.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <memory>
#include <vector>

namespace {

using Tavro::SQLEngine::DSIExtExecutionContext;
using Tavro::SQLEngine::ETResultFactory;
using Tavro::SQLEngine::PushedParamDataMap;
using Tavro::Support::AutoPtr;

// Runs no statement: it only notes, for each set in the order executed, how long the value pushed
// for parameter 1 was.
class PushedLengthExecution : public ETResultFactory::Execution
{
public:
    using Execution::Execution;

    void ExecuteCurrentParameterSet(uint64_t, const std::vector<Tavro::DSI::IParameterSource*>&,
                                    const std::vector<Tavro::DSI::IParameterSource*>&,
                                    PushedParamDataMap* in_pushedData) override
    {
        // Added before the check, so a set without pushed data still has an entry, 0, and the
        // positions stay in step with the sets.
        m_lengths.push_back(0);
        if ((nullptr != in_pushedData) && (0 != in_pushedData->count(1)))
        {
            // The first piece stands for the whole value once the pieces are joined: "ab" and "c"
            // arrive as one piece of length 3.
            m_lengths.back() = in_pushedData->at(1).front().m_length;
        }
    }

    std::vector<uint64_t> m_lengths;
};

// Pairs the two halves of the report: Execute makes the execution that collects the lengths, and
// GetResults turns them into row counts.
class PushedLengthFactory : public ETResultFactory
{
public:
    explicit PushedLengthFactory(Tavro::SQLEngine::DSIExtExecutorContext& in_context)
        : ETResultFactory(in_context, false, false)
    {
    }

    Tavro::Support::tavro_wstring GetETreeLog() override { return Tavro::Support::tavro_wstring(); }
    AutoPtr<Execution> Execute(uint64_t in_count, bool, DSIExtExecutionContext&) override
    {
        // A new execution each time, so lengths from an earlier run are not reported again.
        return AutoPtr<Execution>(new PushedLengthExecution(*this, in_count));
    }
    AutoPtr<Tavro::DSI::IResults> GetResults(AutoPtr<Execution> in_execution,
                                             Tavro::DSI::IParameterSetStatusSet&) override
    {
        AutoPtr<Tavro::DSI::DSIResults> results(new Tavro::DSI::DSIResults());
        // The cast holds because Execute above creates no other type. The reference points into
        // the execution, which in_execution keeps alive until the function returns.
        const auto& lengths = static_cast<PushedLengthExecution*>(in_execution.Get())->m_lengths;
        for (size_t set = 0; set < lengths.size(); ++set)
        {
            // Positions start at 0 but set numbers at 1: lengths 3 and 0 give row count 3 for set
            // 1 and 0 for set 2.
            results->AddResult(AutoPtr<Tavro::DSI::IResult>(new Tavro::DSI::DSISimpleRowCountResult(lengths[set])),
                               set + 1);
        }
        return AutoPtr<Tavro::DSI::IResults>(results.Detach());
    }
};

// Replaces only the result factory, so requesting, pushing and joining data remain the engine's
// own code.
class PushedLengthExecutor : public Tavro::SQLEngine::DSIExtQueryExecutor
{
public:
    using DSIExtQueryExecutor::DSIExtQueryExecutor;

protected:
    AutoPtr<ETResultFactory> CreateResultFactory(Tavro::SQLEngine::AEStatement&) override
    {
        return AutoPtr<ETResultFactory>(new PushedLengthFactory(*GetExecutorContext()));
    }
};

class StreamingEngine : public FerrowTest::MemoryDataEngine
{
public:
    StreamingEngine(Tavro::DSI::IStatement* in_statement, std::shared_ptr<FerrowTest::MemoryCatalog> in_catalog)
        : MemoryDataEngine(in_statement, in_catalog)
    {
        // Set in the constructor, so it is in place before the first Prepare makes an executor.
        SetProperty(Tavro::SQLEngine::DSIEXT_ENGINE_PUSH_PARAMS_DURING_EXECUTE,
                    Tavro::Support::AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring(L"Y"))
                        .Detach());
    }

    // The text is ignored. The order matters: the context first, then the parameter registered in
    // it, then the executor that shares it.
    AutoPtr<Tavro::DSI::IQueryExecutor> Prepare(const Tavro::Support::tavro_wstring&) override
    {
        CreateContext();
        // Number 1 is the key the execution looks up in the pushed data; the two must stay the
        // same.
        m_parameter = std::make_unique<Tavro::SQLEngine::AEParameter>(1, false, GetContext());
        m_parameter->SetMetadata(
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(SQL_VARCHAR));
        // The context receives a plain pointer, so the member has to keep the parameter alive.
        GetContext()->AddParameter(m_parameter.get());
        AutoPtr<Tavro::SQLEngine::AEStatements> statements(new Tavro::SQLEngine::AEStatements());
        statements->AddStatement(AutoPtr<Tavro::SQLEngine::AEStatement>(
            new AETreeTesting::LeafStatement(Tavro::Support::tavro_wstring(L"pushed"))));
        AutoPtr<PushedLengthExecutor> executor(new PushedLengthExecutor(std::move(statements), GetSharedContext(),
                                                                        GetLog()));
        // Called after the parameter was added, so the executor finds it in the context.
        executor->PrepareResults();
        return AutoPtr<Tavro::DSI::IQueryExecutor>(executor.Detach());
    }
    using MemoryDataEngine::Prepare;

private:
    // Outlives the executors: the engine goes with the statement's query manager.
    std::unique_ptr<Tavro::SQLEngine::AEParameter> m_parameter;
};

struct StreamingEngineHook
{
    StreamingEngineHook()
    {
        std::shared_ptr<FerrowTest::MemoryCatalog> catalog = FerrowTest::MemoryCatalog::Sample();
        // The shared pointer is captured by value, so the catalog lives as long as the hook does,
        // and all engines made by it share that catalog.
        FerrowTest::TestDriverScript::s_createDataEngine = [catalog](Tavro::DSI::IStatement* in_statement) {
            return AutoPtr<Tavro::DSI::IDataEngine>(new StreamingEngine(in_statement, catalog));
        };
    }
};

// Constructing this object is what installs the hook, when the library's static objects are
// initialized; nothing needs to use it by name.
const StreamingEngineHook g_hook;

} // namespace
