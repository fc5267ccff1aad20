#include "SQLEngine/AETree/Statement/AEStatement.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

AERowCountStatement* AEStatement::GetAsRowCountStatement()
{
    SETHROW_INVALID_OPR("GetAsRowCountStatement");
}

} // namespace SQLEngine
} // namespace Tavro
