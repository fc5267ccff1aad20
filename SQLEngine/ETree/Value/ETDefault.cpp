/*
 * Answers a read by marking the request as default and writing no data, so a caller has to look at
 * that mark. As a leaf it throws for every child.
 */
#include "SQLEngine/ETree/Value/ETDefault.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETDefault, ET_NT_VX_DEFAULT, VisitDefault)

ETNode* ETDefault::GetChild(size_t)
{
    SETHROW_INVALID_OPR_IN("GetChild", "ETree/Value/ETDefault");
}

bool ETDefault::RetrieveData(ETDataRequest& io_request)
{
    io_request.SetIsDefault(true);
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
