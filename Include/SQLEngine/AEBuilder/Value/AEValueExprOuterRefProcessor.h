#pragma once

#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;
class AEValueExpr;
class AEValueList;

// Finds the outer references among value operands: a column resolved in an
// enclosing block becomes that block's grouping proxy while the block builds
// HAVING, or its select list with aggregation (SE_ERR_NON_GROUPING_COL when it
// is not grouped), and is registered with the block while it builds its
// select list without aggregation; otherwise it stays. So far only columns,
// aliases and searched CASE expressions (with their WHEN conditions) are
// walked; other expressions are kept without processing their operands.
class AEValueExprOuterRefProcessor
{
public:
    static Support::SharedPtr<AEValueExpr> Process(AEValueExpr& in_value, Support::SharedPtr<AEQueryScope> in_queryScope);
    // Replaces every item in place; an empty list raises the invalid-argument
    // error.
    static void Process(AEValueList& io_list, Support::SharedPtr<AEQueryScope> in_queryScope);
};

} // namespace SQLEngine
} // namespace Tavro
