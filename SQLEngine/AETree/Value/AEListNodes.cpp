#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEUnpivotGroupDefinition.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AEUnpivotGroupDefinition, AE_NT_UNPIVOTGROUPDEF, VisitUnpivotGroupDefinition)

AE_DEFINE_NODE_OPERATIONS(AEUnpivotGroupDefinitionList, AE_NT_UNPIVOTGROUPDEFLIST, VisitUnpivotGroupDefinitionList)

AE_DEFINE_NODE_OPERATIONS(AESetClause, AE_NT_SETCLAUSE, VisitSetClause)

AE_DEFINE_NODE_OPERATIONS(AESetClauseList, AE_NT_SETCLAUSELIST, VisitSetClauseList)

} // namespace SQLEngine
} // namespace Tavro
