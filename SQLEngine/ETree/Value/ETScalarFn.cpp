#include "SQLEngine/ETree/Value/ETScalarFn.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

void ETScalarFn::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitScalarFn(this);
}

ETNodeType ETScalarFn::GetNodeType() const
{
    return ET_NT_VX_SCALAR_FN;
}

ETNode* ETScalarFn::GetChild(size_t)
{
    SETHROW_INVALID_OPR_IN("GetChild", "ETree/Value/ETScalarFn");
}

} // namespace SQLEngine
} // namespace Tavro
