// The unary argument holders.
#include "ETScalarFnArgumentsTImpl.h"

namespace Tavro {
namespace SQLEngine {

ET_UNARY_HOLDER_TYPES(ET_INSTANTIATE_ARGUMENTS)

} // namespace SQLEngine
} // namespace Tavro
