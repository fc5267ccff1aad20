// The quaternary argument holders.
#include "ETScalarFnArgumentsTImpl.h"

namespace Tavro {
namespace SQLEngine {

ET_QUATERNARY_HOLDER_TYPES(ET_INSTANTIATE_ARGUMENTS)

} // namespace SQLEngine
} // namespace Tavro
