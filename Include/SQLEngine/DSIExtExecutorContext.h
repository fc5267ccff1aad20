#pragma once

#include "DSI/IMemoryContext.h"
#include "Support/SharedObject.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace Support {
class IWarningListener;
} // namespace Support

namespace SQLEngine {

class AEStatement;
class DSIExtDataEngineContext;
class DSIExtOperationHandlerFactory;
class DSIExtPassdownInformation;
class DSIExtQueryExecutor;

// What the optimizer, the materializer and the execution tree need while one
// query executor runs: the data-engine context, the executor, its
// operation-handler factory and pass-down information, the warning listener
// and the statement being materialized. None of them is owned.
class DSIExtExecutorContext : public DSI::IMemoryContext
{
public:
    // An empty context or a null executor raises SEInvalidArgumentException.
    DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext> in_dataEngineContext,
                          DSIExtQueryExecutor* in_executor);
    ~DSIExtExecutorContext() override;

    DSIExtExecutorContext(const DSIExtExecutorContext&) = delete;
    DSIExtExecutorContext& operator=(const DSIExtExecutorContext&) = delete;

    // Both the data-engine context.
    DSIExtDataEngineContext* GetMemoryContext() const;
    DSIExtDataEngineContext* GetDataEngineContext() const;
    DSIExtQueryExecutor* GetExecutor() const { return m_executor; }

    DSIExtOperationHandlerFactory* GetOperationHandlerFactory() const { return m_operationHandlerFactory; }
    void SetOperationHandlerFactory(DSIExtOperationHandlerFactory* in_factory)
    {
        m_operationHandlerFactory = in_factory;
    }
    DSIExtPassdownInformation* GetPassdownInformation() const { return m_passdownInformation; }
    void SetPassdownInformation(DSIExtPassdownInformation* in_information) { m_passdownInformation = in_information; }
    // The listener must have been set; a null one raises
    // SEInvalidArgumentException.
    Support::IWarningListener* GetWarningListener() const;
    void SetWarningListener(Support::IWarningListener* in_listener);

    const std::atomic<bool>& IsCanceled() const override;
    void SetIsCanceled(bool in_isCanceled);
    const void* GetQuerySpecificID() const override;
    uint32_t GetQueryTimeOut() const override;

    // Refuses a second statement while one is being materialized
    // (SEInvalidArgumentException); null clears it.
    void SetCurrentlyMaterializingStatement(AEStatement* in_statement);
    AEStatement* GetCurrentlyMaterializingStatement() const { return m_materializingStatement; }

    // Counts the runs of the statement's tree, one per parameter set: a copy
    // of rows a node keeps across the reopenings of one run (the inner side
    // of a correlated subquery) is made again in the next, which may see
    // other rows.
    void CountExecution() { ++m_executionNumber; }
    uint64_t GetExecutionNumber() const { return m_executionNumber; }

private:
    Support::SharedPtr<DSIExtDataEngineContext> m_dataEngineContext;
    DSIExtQueryExecutor* m_executor;
    DSIExtOperationHandlerFactory* m_operationHandlerFactory;
    DSIExtPassdownInformation* m_passdownInformation;
    Support::IWarningListener* m_warningListener;
    AEStatement* m_materializingStatement;
    uint64_t m_executionNumber = 0;
};

} // namespace SQLEngine
} // namespace Tavro
