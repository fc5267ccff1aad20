#include "SQLEngine/ETree/Statement/ETStatement.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/ETStatement";

} // namespace

ETStatement::~ETStatement() = default;

ETModifiedRowsStatement* ETStatement::GetAsModifiedRowsStatement()
{
    SETHROW_INVALID_OPR_IN("GetAsModifiedRowsStatement", SOURCE);
}

ETProcedureCall* ETStatement::GetAsProcedureCall()
{
    SETHROW_INVALID_OPR_IN("GetAsProcedureCall", SOURCE);
}

ETQuery* ETStatement::GetAsQuery()
{
    SETHROW_INVALID_OPR_IN("GetAsQuery", SOURCE);
}

ETRowCountStatement* ETStatement::GetAsRowCountStatement()
{
    SETHROW_INVALID_OPR_IN("GetAsRowCountStatement", SOURCE);
}

} // namespace SQLEngine
} // namespace Tavro
