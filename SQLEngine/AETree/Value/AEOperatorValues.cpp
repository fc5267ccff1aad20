#include "SQLEngine/AETree/Value/AEOperatorValues.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AEValueSubQuery, AE_NT_VX_SUBQUERY, VisitValueSubQuery)
AE_DEFINE_NODE_OPERATIONS(AEBooleanValueExpr, AE_NT_VX_BOOLEAN, VisitBooleanValue)
AE_DEFINE_NODE_OPERATIONS(AENativeValueExpr, AE_NT_VX_NATIVE, VisitNativeValueExpr)

} // namespace SQLEngine
} // namespace Tavro
