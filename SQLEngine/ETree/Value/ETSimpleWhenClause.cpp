/*
 * Pairs one WHEN value of a simple CASE with its THEN result; the comparison is not made here but
 * by the condition that ETSimpleCase builds from the value.
 */
#include "SQLEngine/ETree/Value/ETSimpleWhenClause.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETSimpleWhenClause::ETSimpleWhenClause(Support::SharedPtr<ETValueExpr> in_whenValue,
                                       Support::SharedPtr<ETValueExpr> in_result)
    : ETWhenClauseT(std::move(in_whenValue), std::move(in_result))
{
}

ETSimpleWhenClause::~ETSimpleWhenClause() = default;

ET_DEFINE_NODE_OPERATIONS(ETSimpleWhenClause, ET_NT_VX_SIMPLE_WHEN_CLAUSE, VisitSimpleWhenClause)

} // namespace SQLEngine
} // namespace Tavro
