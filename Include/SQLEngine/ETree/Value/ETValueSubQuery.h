#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Value/ETValuesByKeys.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace SQLEngine {

class DSIExtExecutorContext;
class ETKeyedSelect;
class MemScopeManager;

// A query used as a value: the first column of its only row, NULL without a
// row, the cardinality error ("InvalidValueSubQuery", 21000) with a second.
// An uncorrelated subquery runs once per Open and keeps its value; a
// correlated one runs afresh, in its own memory scope, at every retrieval
// (every piece of a long value included).
class ETValueSubQuery : public ETUnaryExprT<ETValueExpr, ETRelationalExpr, Support::AutoPtr<ETRelationalExpr>>
{
public:
    // The result type is not owned; a correlated subquery needs the scope
    // manager of its scope (not owned either).
    ETValueSubQuery(Support::AutoPtr<ETRelationalExpr> in_subquery, Support::SqlTypeMetadata* in_resultType,
                    bool in_isCorrelated, MemScopeManager* in_scopeManager);
    ~ETValueSubQuery() override;

    ET_DECLARE_NODE_OPERATIONS();
    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    void Open() override;
    bool RetrieveData(ETDataRequest& io_request) override;

    bool IsCorrelated() const { return m_isCorrelated; }

    // From now on a correlated subquery's value is kept by the outer row's
    // key values of the keyed select it reads, and computed once per run for
    // each of them: the select must give rows that depend on nothing of the
    // outer row but those values (ReadsOuterRowOnlyInKeys), and nothing else
    // of the subquery may read the outer row. Neither is owned; both must
    // outlive this node.
    void KeepValuesByKeys(ETKeyedSelect* in_select, const DSIExtExecutorContext& in_context);

private:
    // The value of the subquery's one row, NULL without a row.
    void ReadFirstRowValue();
    // Opens the subquery and moves it to its first row; false without one.
    bool OpenOnFirstRow();
    // Raises the cardinality error when the subquery has another row.
    void CheckNoSecondRow();
    bool RetrieveStoredValue(ETDataRequest& io_request);
    // The value of the outer row's keys, computed at their first outer row.
    bool RetrieveValueOfKeys(ETDataRequest& io_request);
    // The subquery run for the current outer row, its value in m_value.
    void ComputeValue();

    ETDataRequest m_value;
    Support::SqlTypeMetadata* m_resultType;
    bool m_isCorrelated;
    MemScopeManager* m_scopeManager;
    ETKeyedSelect* m_keyedSelect = nullptr;
    const DSIExtExecutorContext* m_context = nullptr;
    // The values by the text of their keys (ETKeyedSelect::AppendOuterKeys),
    // of the run they were computed in.
    ETValuesByKeys m_keptValues;
    uint64_t m_keptExecution = 0;
    std::string m_keysText;
};

} // namespace SQLEngine
} // namespace Tavro
