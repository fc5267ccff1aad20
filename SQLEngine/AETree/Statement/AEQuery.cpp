#include "SQLEngine/AETree/Statement/AEQuery.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AEQuery, AE_NT_STMT_QUERY, VisitQuery)

} // namespace SQLEngine
} // namespace Tavro
