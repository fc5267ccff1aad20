#include "SQLEngine/ETree/Value/ETSearchedWhenClause.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETSearchedWhenClause::ETSearchedWhenClause(ETBooleanExpr* in_condition, Support::SharedPtr<ETValueExpr> in_result)
    : ETWhenClauseT(Support::AutoPtr<ETBooleanExpr>(in_condition), std::move(in_result))
{
}

ETSearchedWhenClause::~ETSearchedWhenClause() = default;

// No class reads the clause's node type; it reports the CASE's.
ET_DEFINE_NODE_OPERATIONS(ETSearchedWhenClause, ET_NT_VX_SEARCHED_CASE, VisitSearchedWhenClause)

} // namespace SQLEngine
} // namespace Tavro
