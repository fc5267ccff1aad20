#include "SQLEngine/AETree/Boolean/AENot.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AENot, AE_NT_BX_NOT, VisitNot)

} // namespace SQLEngine
} // namespace Tavro
