#include "SQLEngine/AETree/Value/AENegate.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AENegate, AE_NT_VX_NEGATE, VisitNegate)

} // namespace SQLEngine
} // namespace Tavro
