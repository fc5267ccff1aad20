#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class ETKeyedSelect;

// EXISTS over an owned subquery: TRUE when it yields a row, FALSE when not;
// never UNKNOWN. Each evaluation reads the subquery again from its start and
// asks for one row at most.
class ETExistsPredicate : public ETUnaryExprT<ETBooleanExpr, ETRelationalExpr, Support::AutoPtr<ETRelationalExpr>>
{
public:
    explicit ETExistsPredicate(Support::AutoPtr<ETRelationalExpr> in_subquery);

    ET_DECLARE_NODE_OPERATIONS();
    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    // Opens the subquery with a row limit of 1.
    void Open() override;
    ETBoolean Evaluate() override;

    // From now on an outer row that fails the select's condition of the
    // outer row alone is FALSE at once, without reading the subquery again:
    // the select must give the subquery's rows (only projections above
    // it), so that they are none then. Not owned; must outlive this node.
    void DecideByOuterCondition(ETKeyedSelect* in_select);
    bool IsDecidedByOuterCondition() const { return nullptr != m_keyedSelect; }

private:
    ETKeyedSelect* m_keyedSelect = nullptr;
};

} // namespace SQLEngine
} // namespace Tavro
