#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

void AEScalarFnMetadataFactory::MakeNewMetadata(DSIExtDataEngineContext*, const Support::tavro_wstring&, SEScalarFnID,
                                                AEValueList*, Support::AutoPtr<Support::SqlTypeMetadata>& out_resultType,
                                                Support::AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata,
                                                std::vector<Support::SqlTypeMetadata*>& out_expectedArgMetadata)
{
    TAVRO_ASSERT(out_resultType.IsNull());
    TAVRO_ASSERT(out_columnMetadata.IsNull());
    TAVRO_ASSERT(out_expectedArgMetadata.empty());
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
}

void AEScalarFnMetadataFactory::ValidateMetadata(DSIExtDataEngineContext*, const Support::tavro_wstring&, SEScalarFnID,
                                                 AEValueList*)
{
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
}

} // namespace SQLEngine
} // namespace Tavro
