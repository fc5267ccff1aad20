#include "SQLEngine/AETree/Boolean/AEOr.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AEOr, AE_NT_BX_OR, VisitOr)

} // namespace SQLEngine
} // namespace Tavro
