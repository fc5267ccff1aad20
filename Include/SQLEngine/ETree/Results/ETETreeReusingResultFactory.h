#pragma once

#include "SQLEngine/ETree/Results/ETResultFactory.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class ETParameterData;
class ETStatement;

// What a concrete tree-reusing factory T materializes: its algebraic
// statement type (AEStatementType), its execution statement type
// (ETStatementType) and, as the static operation Take, the cast of a
// materialized statement to the latter. Specialized beside each factory.
template <class T>
struct ETETreeReusingTraits;

// The result factory of statements that run once per parameter set on one
// execution tree: the tree is optimized and materialized at the first set
// and later sets only push their input values into the tree's shared
// parameter data. The tree is kept for the next execution while the number
// of sets and the bindings stay the same, unless a statement with parameters
// ran with a single set. T, the concrete factory, derives from it.
template <class T>
class ETETreeReusingResultFactory : public ETResultFactory
{
public:
    using AEStatementType = typename ETETreeReusingTraits<T>::AEStatementType;
    using ETStatementType = typename ETETreeReusingTraits<T>::ETStatementType;

    // One execution over the factory's tree; begun at its first set.
    class Execution : public ETResultFactory::Execution
    {
    public:
        Execution(ETETreeReusingResultFactory& in_factory, uint64_t in_numParamSets,
                  DSIExtExecutionContext& in_executionContext);
        // Ends a begun execution, swallowing its errors.
        ~Execution() override;

        // A set above the execution's count raises the invalid-operation
        // error ("ExecuteCurrentParameterSet"); set 0 is an internal
        // assertion. Output sources are read only when the tree is built.
        void ExecuteCurrentParameterSet(uint64_t in_paramSet, const std::vector<DSI::IParameterSource*>& in_inputs,
                                        const std::vector<DSI::IParameterSource*>& in_outputs,
                                        PushedParamDataMap* in_pushedData) override;
        // Ends a begun execution through the factory; otherwise nothing.
        void EndExecution();

        DSIExtExecutionContext& GetExecutionContext() const { return m_executionContext; }
        bool IsBegun() const { return m_begun; }

    protected:
        virtual void DoBeginExecution() = 0;
        // The set counted from 0.
        virtual void DoExecuteCurrentParameterSet(uint64_t in_paramSet) = 0;
        // For the destructors of the concrete executions, which end the
        // execution while their own members still exist.
        void EndExecutionQuietly() noexcept;

    private:
        ETETreeReusingResultFactory& m_reusingFactory;
        DSIExtExecutionContext& m_executionContext;
        bool m_begun;
    };

    // The statement stays the executor's.
    ETETreeReusingResultFactory(AEStatementType& in_statement, DSIExtExecutorContext& in_executorContext,
                                bool in_cumulativeRowCounts, bool in_oneResultForAllParamSets);
    ~ETETreeReusingResultFactory() override;

    // Before any tree, the invalid-operation error ("GetETreeLog").
    Support::tavro_wstring GetETreeLog() override;
    // Zero sets raise the invalid-argument error. Discards a tree that
    // cannot serve this execution.
    Support::AutoPtr<ETResultFactory::Execution> Execute(uint64_t in_numParamSets, bool in_haveBindingsChanged,
                                                         DSIExtExecutionContext& in_executionContext) override;

    // Binds and validates the parameters, optimizes the statement (a clone
    // of it when it is prepared with parameters) and materializes it.
    void MaterializeETree(const std::vector<DSI::IParameterSource*>& in_inputs,
                          const std::vector<DSI::IParameterSource*>& in_outputs, PushedParamDataMap* in_pushedData);
    // Pushes the input values of the set into the tree's parameter data. A
    // source whose number the tree does not read is passed over.
    void UpdateETParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                            PushedParamDataMap* in_pushedData);

    AEStatementType& GetStatement() const { return m_statement; }
    // Null before the first materialization and after a discard.
    ETStatementType* GetMaterializedStatement() const { return m_materializedStmt; }
    AEStatement* GetClonedStatement() const { return m_clonedStatement.Get(); }
    // By parameter number minus 1; null where the tree reads no such number.
    const std::vector<ETParameterData*>& GetETParameterDatas() const { return m_parameterDatas; }

protected:
    virtual Support::AutoPtr<ETResultFactory::Execution> DoExecute(uint64_t in_numParamSets,
                                                                   DSIExtExecutionContext& in_executionContext) = 0;
    virtual void DoEndExecution(Execution& io_execution) = 0;

private:
    // The statement or clone to optimize and the parameter nodes to mark as
    // varying while it is optimized.
    AEStatement* ChooseTarget(std::vector<AEParameter*>& out_followed);
    void OptimizeAndMaterialize(AEStatement& io_target, const std::vector<AEParameter*>& in_followed);
    void TakeParameterDatas(AEStatement& in_target);
    // Destroys the tree and the clone and clears the prepared statement's
    // links into the tree.
    void DiscardETree();

    AEStatementType& m_statement;
    Support::AutoPtr<AEStatement> m_clonedStatement;
    std::vector<ETParameterData*> m_parameterDatas;
    // Keeps the tree; m_materializedStmt is its root as the concrete kind.
    Support::SharedPtr<ETStatement> m_materializedTree;
    ETStatementType* m_materializedStmt;
};

} // namespace SQLEngine
} // namespace Tavro
