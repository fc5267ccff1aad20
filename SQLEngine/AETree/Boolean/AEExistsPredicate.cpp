/*
 * Ties the EXISTS node to its node type and visitor method.
 */
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AEExistsPredicate, AE_NT_BX_EXISTS, VisitExistsPredicate)

} // namespace SQLEngine
} // namespace Tavro
