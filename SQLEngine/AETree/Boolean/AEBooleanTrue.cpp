#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AEBooleanTrue, AE_NT_BX_BOOLEANTRUE, VisitBooleanTrue)

} // namespace SQLEngine
} // namespace Tavro
