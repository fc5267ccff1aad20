#include "SQLEngine/AEAetBuilder.h"

#include "SQLEngine/AEBuilder/Statement/AEStatementBuilder.h"
#include "SQLEngine/AETree/Value/AELiteralMetadataPool.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/DSIExtDataEngineContext.h"

namespace Tavro {
namespace SQLEngine {

Support::AutoPtr<AEStatement> AEAetBuilder::Build(PSParseNode* in_root, DSIExtSqlDataEngine* in_dataEngine)
{
    // The context outlives each statement built over it; its parameter lists
    // are kept in marker order by reading the markers listed before, so only
    // this statement's markers may be listed.
    if (nullptr != in_dataEngine)
    {
        in_dataEngine->CreateContext();
        in_dataEngine->GetContext()->ClearParameters();
    }
    // The statement's literals share the metadata of alike literals.
    AELiteralMetadataPool::Scope literalMetadata;
    AEStatementBuilder builder(in_dataEngine);
    return builder.Build(in_root);
}

} // namespace SQLEngine
} // namespace Tavro
