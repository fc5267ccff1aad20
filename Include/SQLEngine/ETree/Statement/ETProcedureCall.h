#pragma once

#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class ETProcedure;
class ETRelationalExpr;

// The root of a procedure call's execution tree: the procedure node.
class ETProcedureCall : public ETStatement
{
public:
    // The expression must be present and be a procedure node (the
    // invalid-argument error otherwise; what was taken is destroyed).
    explicit ETProcedureCall(Support::AutoPtr<ETRelationalExpr> in_procedure);
    ~ETProcedureCall() override;

    ET_DECLARE_NODE_OPERATIONS();
    // Index 0 is the procedure; another raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override;

    ETProcedureCall* GetAsProcedureCall() override { return this; }

    ETProcedure* GetProcedure() const;

private:
    Support::AutoPtr<ETRelationalExpr> m_procedure;
};

} // namespace SQLEngine
} // namespace Tavro
