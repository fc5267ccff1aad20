#include "SQLEngine/ETree/Relational/ETProcedure.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Tavro {
namespace SQLEngine {

ETProcedure::~ETProcedure() = default;

ET_DEFINE_NODE_OPERATIONS(ETProcedure, ET_NT_RX_PROCEDURE, VisitProcedure)

} // namespace SQLEngine
} // namespace Tavro
