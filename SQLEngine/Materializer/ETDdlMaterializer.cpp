#include "SQLEngine/Materializer/ETDdlMaterializer.h"

#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

ETDdlMaterializer::ETDdlMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG();
    }
}

ETDdlMaterializer::~ETDdlMaterializer() = default;

Support::AutoPtr<ETStatement> ETDdlMaterializer::Materialize(AERowCountStatement* in_statement)
{
    TAVRO_ASSERT(in_statement);
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL, "ETDdlMaterializer::Materialize");
}

} // namespace SQLEngine
} // namespace Tavro
