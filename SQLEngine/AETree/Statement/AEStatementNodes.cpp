#include "AEValidatedCopy.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_VALIDATED_STATEMENT_OPERATIONS(AEInsertDefaults, AE_NT_STMT_INSERTDEFAULTS, VisitInsertDefaults)

} // namespace SQLEngine
} // namespace Tavro
