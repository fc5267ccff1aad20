#include "SQLEngine/AEAetBuilder.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

Support::AutoPtr<AEStatement> AEAetBuilder::Build(PSParseNode* in_root, DSIExtSqlDataEngine* in_dataEngine)
{
    if ((nullptr == in_root) || (nullptr == in_dataEngine))
    {
        SETHROW_INVALID_ARG();
    }
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
}

} // namespace SQLEngine
} // namespace Tavro
