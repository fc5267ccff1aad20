#pragma once

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AERelationalExpr;

// Tells the optimizer whether a filter may move down onto a table that is an
// operand of a join. The default answers yes to both questions, so every such
// filter is pushed onto its table; a driver overrides them in a subclass its
// data engine returns.
class DSIExtPassdownInformation
{
public:
    virtual ~DSIExtPassdownInformation() = default;

    // Whether the filter may be placed directly on the table.
    virtual bool CanHandlePassdown(AEBooleanExpr* in_filter);
    // Whether the join above the table handles the filter itself.
    virtual bool CanHandlePassdown(AERelationalExpr* in_join);
};

} // namespace SQLEngine
} // namespace Tavro
