#include "SQLEngine/AETree/Boolean/AEAnd.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AEAnd, AE_NT_BX_AND, VisitAnd)

} // namespace SQLEngine
} // namespace Tavro
