#pragma once

#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/ETree/Value/ETValuePairT.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class ETSearchedWhenClause;

// CASE WHEN condition THEN result ... ELSE result END. Every MarkCell and
// RetrieveData evaluates the conditions anew, in order; the first TRUE one
// (FALSE and UNKNOWN do not select) chooses its result, none the ELSE.
// Children: 0 the WHEN list, 1 the ELSE result.
class ETSearchedCase : public ETValuePairT<Support::AutoPtr<ETValueList>>
{
public:
    // Takes the WHEN list over at once (its items must be searched WHEN
    // clauses); without an ELSE result the CASE gives NULL.
    ETSearchedCase(ETValueList* in_whenClauses, Support::SharedPtr<ETValueExpr> in_elseResult);
    ~ETSearchedCase() override;

    ET_DECLARE_NODE_OPERATIONS();
    bool MarkCell() override;
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    // The clause whose condition is TRUE now, else the ELSE result.
    ETValueExpr* Choose();

    // The list's items as clauses, not owned.
    std::vector<ETSearchedWhenClause*> m_clauses;
};

} // namespace SQLEngine
} // namespace Tavro
