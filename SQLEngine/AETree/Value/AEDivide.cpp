#include "SQLEngine/AETree/Value/AEDivide.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_ARITHMETIC_NODE_CLASS(AEDivide, AE_NT_VX_DIVIDE, VisitDivide, AE_LTC_DIVIDE)

} // namespace SQLEngine
} // namespace Tavro
