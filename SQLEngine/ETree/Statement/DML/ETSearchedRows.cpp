/*
 * Tells a real search condition from the constant TRUE, by node type alone.
 */
#include "SQLEngine/ETree/Statement/DML/ETSearchedRows.h"

namespace Tavro {
namespace SQLEngine {

bool IsFilteringCondition(const ETBooleanExpr& in_condition)
{
    return ET_NT_BX_BOOLEANTRUE != in_condition.GetNodeType();
}

} // namespace SQLEngine
} // namespace Tavro
