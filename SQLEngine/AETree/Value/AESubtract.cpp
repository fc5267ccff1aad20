#include "SQLEngine/AETree/Value/AESubtract.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_ARITHMETIC_NODE_CLASS(AESubtract, AE_NT_VX_SUBTRACT, VisitSubtract, AE_LTC_SUBTRACT)

} // namespace SQLEngine
} // namespace Tavro
