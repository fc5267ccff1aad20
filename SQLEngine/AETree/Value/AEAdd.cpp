#include "SQLEngine/AETree/Value/AEAdd.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_ARITHMETIC_NODE_CLASS(AEAdd, AE_NT_VX_ADD, VisitAdd, AE_LTC_ADD)

} // namespace SQLEngine
} // namespace Tavro
