#include "SQLEngine/AEAetBuilder.h"

#include "SQLEngine/AEBuilder/Statement/AEStatementBuilder.h"
#include "SQLEngine/AETree/Value/AELiteralMetadataPool.h"

namespace Tavro {
namespace SQLEngine {

Support::AutoPtr<AEStatement> AEAetBuilder::Build(PSParseNode* in_root, DSIExtSqlDataEngine* in_dataEngine)
{
    // The statement's literals share the metadata of alike literals.
    AELiteralMetadataPool::Scope literalMetadata;
    AEStatementBuilder builder(in_dataEngine);
    return builder.Build(in_root);
}

} // namespace SQLEngine
} // namespace Tavro
