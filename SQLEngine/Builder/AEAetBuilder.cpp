#include "SQLEngine/AEAetBuilder.h"

#include "SQLEngine/AEBuilder/Statement/AEStatementBuilder.h"

namespace Tavro {
namespace SQLEngine {

Support::AutoPtr<AEStatement> AEAetBuilder::Build(PSParseNode* in_root, DSIExtSqlDataEngine* in_dataEngine)
{
    AEStatementBuilder builder(in_dataEngine);
    return builder.Build(in_root);
}

} // namespace SQLEngine
} // namespace Tavro
