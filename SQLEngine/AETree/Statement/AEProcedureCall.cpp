#include "AEValidatedCopy.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_VALIDATED_STATEMENT_OPERATIONS(AEProcedureCall, AE_NT_STMT_PROCEDURECALL, VisitProcedureCall)

const DSI::ExecutedSQLInfo& AEProcedureCall::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::CALL;
}

} // namespace SQLEngine
} // namespace Tavro
