/*
 * Expands the common node operations for an unpivot group definition and its list, each with its
 * own node type and visitor method.
 */
#include "SQLEngine/AETree/Value/AEUnpivotGroupDefinition.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AEUnpivotGroupDefinition, AE_NT_UNPIVOTGROUPDEF, VisitUnpivotGroupDefinition)

AE_DEFINE_NODE_OPERATIONS(AEUnpivotGroupDefinitionList, AE_NT_UNPIVOTGROUPDEFLIST, VisitUnpivotGroupDefinitionList)

} // namespace SQLEngine
} // namespace Tavro
