// The binary argument holders.
#include "ETScalarFnArgumentsTImpl.h"

namespace Tavro {
namespace SQLEngine {

ET_BINARY_HOLDER_TYPES(ET_INSTANTIATE_ARGUMENTS)

} // namespace SQLEngine
} // namespace Tavro
