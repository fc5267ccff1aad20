#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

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

private:
    // Opens the subquery and moves it to its first row; false without one.
    bool OpenOnFirstRow();
    // Raises the cardinality error when the subquery has another row.
    void CheckNoSecondRow();
    bool RetrieveStoredValue(ETDataRequest& io_request);

    ETDataRequest m_value;
    Support::SqlTypeMetadata* m_resultType;
    bool m_isCorrelated;
    MemScopeManager* m_scopeManager;
};

} // namespace SQLEngine
} // namespace Tavro
