#include "SQLEngine/AETree/Value/AECaseValues.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AESearchedCase, AE_NT_VX_SEARCHEDCASE, VisitSearchedCase)
AE_DEFINE_NODE_OPERATIONS(AESimpleCase, AE_NT_VX_SIMPLECASE, VisitSimpleCase)

} // namespace SQLEngine
} // namespace Tavro
