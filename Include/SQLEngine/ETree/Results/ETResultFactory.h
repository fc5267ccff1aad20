#pragma once

#include "SQLEngine/PushedParamData.h"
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

class AENode;
class AEParameter;
class AEStatement;
class DSIExtExecutionContext;
class DSIExtExecutorContext;
class ETNode;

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
    // a result-set factory, DML and DDL a row-count factory, DML returning
    // its rows a modified-rows factory, procedure calls a procedure factory;
    // ALTER TABLE, CREATE VIEW, DROP VIEW, GRANT, REVOKE, SET CATALOG and
    // SET SCHEMA are refused with the invalid-operation error naming their
    // visit.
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

    // Passes the bound values and types of the current parameter set into
    // the algebraic tree under in_root. Validating checks every source
    // against the prepared parameter, re-types the inputs (all of them
    // before the first execution, afterwards those whose binding changed)
    // and recomputes the metadata that depends on parameters; otherwise only
    // the default marks and the values are taken. Every marker node of a
    // number under in_root gets what its registered parameter got.
    void UpdateParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                          const std::vector<DSI::IParameterSource*>& in_outputs, PushedParamDataMap* in_pushedData,
                          bool in_validate, bool in_executedBefore, AENode* in_root);
    // Every source's number must name a non-default parameter
    // ("InvalidNumberParameters" with their count).
    void ValidateParameterTypes(const std::vector<DSI::IParameterSource*>& in_inputs,
                                const std::vector<DSI::IParameterSource*>& in_outputs);
    // The bound kind must be the prepared one or input-output
    // ("IncompatibleParameterTypes", HY105); an output or input-output
    // parameter's SQL type must be the prepared one or of its character,
    // wide-character or binary family ("IncompatibleParameterSqlTypes").
    void ValidateParameterType(DSI::IParameterSource* in_source, AEParameter* in_parameter);
    void CheckAndResetDefaultParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                                        const std::vector<DSI::IParameterSource*>& in_outputs,
                                        const std::vector<AEParameter*>& in_parameters);
    // Sets whether the parameter (and its execution node) takes its
    // default: an input-output parameter that took it keeps it. A default
    // asked of an output parameter raises "InvalidDefaultParam", of a
    // parameter without one "DefaultSpecForNonDefaultParam", both with the
    // parameter's index minus 1.
    void CheckAndResetDefaultParameter(DSI::IParameterSource* in_source, AEParameter* in_parameter);
    // The input values (the first pushed piece where data was pushed) and
    // output holders of every non-default parameter; in_retyped, when
    // given, is told the numbers whose type was replaced.
    void UpdateAEParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                            const std::vector<DSI::IParameterSource*>& in_outputs, PushedParamDataMap* in_pushedData,
                            bool in_validate, bool in_executedBefore, std::vector<uint16_t>* in_retyped = nullptr);
    // The parameter takes a copy of the source's bound type.
    void UpdateParameterMetadata(DSI::IParameterSource* in_source, AEParameter* in_parameter);
    // The first source of the number; none raises the invalid-argument error.
    DSI::IParameterSource* GetParameterSource(const std::vector<DSI::IParameterSource*>& in_sources,
                                              uint16_t in_number);
    // Recomputes, in dependency order, the metadata of every node from the
    // first parameter on; a dependency cycle raises "InvalidAET".
    void UpdateAETrees(AENode* in_root);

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
    // The marker nodes of a number other than its registered parameter take
    // its value, output holder, default mark and, when in_retyped lists the
    // number, a copy of its type.
    void UpdateMarkerCopies(AENode& in_root, const std::vector<uint16_t>& in_retyped);

    DSIExtExecutorContext& m_executorContext;
    uint64_t m_numParamSets;
    bool m_cumulativeRowCounts;
    bool m_oneResultForAllParamSets;
    bool m_executedBefore;
    Execution* m_currentExecution;
};

} // namespace SQLEngine
} // namespace Tavro
