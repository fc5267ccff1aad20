/*
 * Defines the multiplication node's operations through the shared arithmetic node macro.
 */
#include "SQLEngine/AETree/Value/AEMultiply.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_ARITHMETIC_NODE_CLASS(AEMultiply, AE_NT_VX_MULTIPLY, VisitMultiply, AE_LTC_MULTIPLY)

} // namespace SQLEngine
} // namespace Tavro
