#pragma once

#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tavro {
namespace DSI {
class IColumns;
class IParameterSetStatusSet;
class IParameterSource;
class IResults;
} // namespace DSI

namespace SQLEngine {

class AEParameter;
class AEStatement;
class DSIExtExecutionContext;
class DSIExtExecutorContext;
class ETNode;
struct PushedParamData;

// The data pushed at execution time for the parameters of one set, by
// parameter number.
using PushedParamDataMap = std::map<uint16_t, std::vector<PushedParamData>>;

// How one kind of statement that the engine runs itself is executed for
// every parameter set of an execution and how its outcome is handed over as
// results. Made once per prepared statement by Create and reused by every
// execution; one execution runs at a time.
class ETResultFactory
{
public:
    // The state of one execution over its parameter sets. While it lives it
    // is its factory's one execution.
    class Execution
    {
    public:
        // A factory with an execution already raises the invalid-operation
        // error ("Execution").
        Execution(ETResultFactory& in_factory, uint64_t in_numParamSets);
        virtual ~Execution();

        Execution(const Execution&) = delete;
        Execution& operator=(const Execution&) = delete;

        // Runs parameter set in_paramSet (counted from 1) with its sources;
        // the pushed data is null unless data was pushed at execution time.
        virtual void ExecuteCurrentParameterSet(uint64_t in_paramSet,
                                                const std::vector<DSI::IParameterSource*>& in_inputs,
                                                const std::vector<DSI::IParameterSource*>& in_outputs,
                                                PushedParamDataMap* in_pushedData) = 0;

        ETResultFactory& GetFactory() const { return m_factory; }
        uint64_t GetNumParamSets() const { return m_numParamSets; }

    private:
        ETResultFactory& m_factory;
        uint64_t m_numParamSets;
    };

    // The factory of the statement's kind, owned by the caller. Queries get
    // a result-set factory; ALTER TABLE, CREATE VIEW, DROP VIEW, GRANT,
    // REVOKE, SET CATALOG and SET SCHEMA are refused with the
    // invalid-operation error naming their visit; DML, DDL, modified rows
    // and procedure calls raise SE_ERR_OPT_FEAT_NOT_IMPL until their
    // factories are built.
    static Support::AutoPtr<ETResultFactory> Create(AEStatement& in_statement,
                                                    DSIExtExecutorContext& in_executorContext);

    ETResultFactory(DSIExtExecutorContext& in_executorContext, bool in_cumulativeRowCounts,
                    bool in_oneResultForAllParamSets);
    virtual ~ETResultFactory();

    ETResultFactory(const ETResultFactory&) = delete;
    ETResultFactory& operator=(const ETResultFactory&) = delete;

    // The result columns known at prepare time; none by default.
    virtual Support::AutoPtr<DSI::IColumns> GetMetadataForPrepare();
    // The outline of the last materialized execution tree.
    virtual Support::tavro_wstring GetETreeLog() = 0;
    virtual Support::AutoPtr<Execution> Execute(uint64_t in_numParamSets, bool in_haveBindingsChanged,
                                                DSIExtExecutionContext& in_executionContext) = 0;
    // None: no factory of this system is compound.
    virtual ETResultFactory* GetAsCompoundFactory();
    // Ends the execution (destroying it) and hands over its results.
    virtual Support::AutoPtr<DSI::IResults> GetResults(Support::AutoPtr<Execution> in_execution,
                                                       DSI::IParameterSetStatusSet& in_statuses) = 0;

    // Whether the statement has parameters other than DEFAULT.
    bool HasParameters() const;
    // Whether the statement was prepared for immediate execution.
    bool IsDirectExecute() const;
    // Every entry must be present (an internal assertion).
    void SetParameterVariabilty(const std::vector<AEParameter*>& in_parameters, bool in_varies);
    // Marks needed every column the statement references, and every column
    // of a query directly over a table.
    void SetDataNeededAll(AEStatement* in_statement);
    // Writes the tree to "ETree.log" when the engine's execution-tree log
    // switch is "Y" exactly.
    void LogETree(ETNode* in_root) const;

    // Passes the parameter values of the current set into the algebraic
    // tree. Binding comes with the parameter-binding work: until then a
    // statement without parameters is accepted and one with parameters
    // raises SE_ERR_OPT_FEAT_NOT_IMPL.
    void UpdateParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                          const std::vector<DSI::IParameterSource*>& in_outputs, PushedParamDataMap* in_pushedData,
                          bool in_isFirst, bool in_isExecutedOnce, AEStatement* in_statement);

    DSIExtExecutorContext& GetExecutorContext() const { return m_executorContext; }
    uint64_t GetNumParamSets() const { return m_numParamSets; }
    bool IsCumulativeRowCounts() const { return m_cumulativeRowCounts; }
    bool IsOneResultForAllParamSets() const { return m_oneResultForAllParamSets; }
    bool HasExecutedBefore() const { return m_executedBefore; }
    bool HasCurrentExecution() const { return nullptr != m_currentExecution; }

protected:
    void SetNumParamSets(uint64_t in_numParamSets) { m_numParamSets = in_numParamSets; }
    void SetExecutedBefore() { m_executedBefore = true; }

private:
    DSIExtExecutorContext& m_executorContext;
    uint64_t m_numParamSets;
    bool m_cumulativeRowCounts;
    bool m_oneResultForAllParamSets;
    bool m_executedBefore;
    Execution* m_currentExecution;
};

} // namespace SQLEngine
} // namespace Tavro
