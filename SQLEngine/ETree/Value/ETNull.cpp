#include "SQLEngine/ETree/Value/ETNull.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETNull, ET_NT_VX_NULL, VisitNull)

ETNode* ETNull::GetChild(size_t)
{
    SETHROW_INVALID_OPR_IN("GetChild", "ETree/Value/ETNull");
}

bool ETNull::RetrieveData(ETDataRequest& io_request)
{
    io_request.GetSqlData()->SetNull(true);
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
