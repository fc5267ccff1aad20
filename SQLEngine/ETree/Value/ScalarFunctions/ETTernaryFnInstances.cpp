// The ternary argument holders.
#include "ETScalarFnArgumentsTImpl.h"

namespace Tavro {
namespace SQLEngine {

ET_TERNARY_HOLDER_TYPES(ET_INSTANTIATE_ARGUMENTS)

} // namespace SQLEngine
} // namespace Tavro
