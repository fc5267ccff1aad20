#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

// The relational node over the results of a driver procedure, owned by the
// procedure call that runs it. The node kind is settled here so that the
// call can insist on it; binding the arguments, executing the procedure and
// stepping through its results come with the procedure results.
class ETProcedure : public ETRelationalExpr
{
public:
    ~ETProcedure() override;

    void AcceptVisitor(ETNodeVisitor* in_visitor) override;
    ETNodeType GetNodeType() const override;
    Support::tavro_wstring GetLogString() const override;

protected:
    ETProcedure() = default;
};

} // namespace SQLEngine
} // namespace Tavro
