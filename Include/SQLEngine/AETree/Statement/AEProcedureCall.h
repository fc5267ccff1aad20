#pragma once

#include "DSI/ExecutedSQLInfo.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"

namespace Tavro {
namespace SQLEngine {

// {[? =] call procedure(arguments)}: child 0 the procedure node with its
// arguments. Reports the CALL statement kind.
class AEProcedureCall : public AEUnaryExprT<AEStatement, AEProcedure>
{
public:
    // A null procedure raises the invalid-argument error.
    explicit AEProcedureCall(Support::AutoPtr<AEProcedure> in_procedure) : AEUnaryExprT(std::move(in_procedure)) {}
    AEProcedureCall(const AEProcedureCall&) = default;

    // The copy is validated; a copy that fails is destroyed and the error
    // raised.
    AE_DECLARE_NODE_OPERATIONS();
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    virtual AEProcedureCall* GetAsProcedureCall() { return this; }
    virtual const AEProcedureCall* GetAsProcedureCall() const { return this; }
};

} // namespace SQLEngine
} // namespace Tavro
