#include "SQLEngine/ETree/ETBooleanExpr.h"

namespace Tavro {
namespace SQLEngine {

void ETBooleanExpr::Reset() {}

} // namespace SQLEngine
} // namespace Tavro
