// The outcome of every parameter set of one execution, as the data store
// reports it: one status per application row (SQL_PARAM_SUCCESS and so on),
// the counts of successful and unused sets, and the number of rows the
// application sees as processed.
//
// The statuses live in the set's own array, which covers every application
// row; an array the application gave (SQL_ATTR_PARAM_STATUS_PTR) receives a
// copy of every change, and one given later (between results) is filled
// from the own array, so it never shows values the set did not write.
#pragma once

#include "DSI/IParameterSetStatusSet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class IQueryExecutor;
} // namespace DSI

namespace ODBC {

class ImplParamDescriptor;
class ParameterSets;
class Statement;

class ParameterSetStatusSet : public DSI::IParameterSetStatusSet
{
public:
    /// Every row starts SQL_PARAM_UNUSED, ignored rows included, in the own
    /// array and in the IPD's status array unless the driver's semantics
    /// keeps the statuses itself.
    ParameterSetStatusSet(Statement& in_statement, DSI::IQueryExecutor& in_executor, const ParameterSets& in_sets);

    /// The same over an application array (null for none), for callers that
    /// have no statement at hand.
    ParameterSetStatusSet(uint16_t* in_applicationArray, const ParameterSets& in_sets);

    ~ParameterSetStatusSet() override;

    // The own array may be a member: the set stays where it was made.
    ParameterSetStatusSet(const ParameterSetStatusSet&) = delete;
    ParameterSetStatusSet& operator=(const ParameterSetStatusSet&) = delete;

    /// Sets are numbered from 1 as the data store counts them. A number
    /// outside 1 ... GetNumParameterSets() raises "InvalidExecStatusCode".
    DSI::DSIParamSetStatus GetStatus(uint64_t in_statusIndex) override;
    void SetStatus(uint64_t in_statusIndex, DSI::DSIParamSetStatus in_status) override;
    uint64_t GetStatusSetCount() const override;
    bool IsEmpty() override;

    /// Rows the application counts as processed (SQL_ATTR_PARAMS_PROCESSED_PTR).
    uint64_t GetParamsProcessed() const;
    bool AnySucceeded() const;
    bool AnyFailed() const;

    /// The application's status array may have changed (a new result): a new
    /// one is filled from the own array and receives later changes.
    void UpdateStatusArrayPtr(ImplParamDescriptor& in_ipd);
    void UpdateStatusArrayPtr(uint16_t* in_applicationArray);

    const ParameterSets& GetParameterSets() const { return m_paramSets; }

private:
    /// The IPD's status array, unless the driver's semantics keeps the
    /// statuses itself.
    static uint16_t* ArrayToMirror(Statement& in_statement, DSI::IQueryExecutor& in_executor,
                                   const ParameterSets& in_sets);
    void AdoptApplicationArray(uint16_t* in_applicationArray);
    void Write(uint64_t in_rowIndex, uint16_t in_value);
    void LowerHighestSetSet(uint64_t in_rowIndex);

    const ParameterSets& m_paramSets;
    // The own array: the status of a single set, the usual case, needs no
    // allocation.
    uint16_t m_singleStatus;
    std::vector<uint16_t> m_manyStatuses;
    uint16_t* m_ownArray;
    size_t m_ownCount;
    // Null when the application gave none or the driver keeps the statuses.
    uint16_t* m_applicationArray;
    bool m_mirrorsToApplication;
    uint64_t m_highestSetSet;
    uint64_t m_numSuccessfulSets;
    uint64_t m_numUnusedSets;
};

} // namespace ODBC
} // namespace Tavro
