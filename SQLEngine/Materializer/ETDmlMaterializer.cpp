#include "SQLEngine/Materializer/ETDmlMaterializer.h"

#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

ETDmlMaterializer::ETDmlMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG();
    }
}

ETDmlMaterializer::~ETDmlMaterializer() = default;

Support::AutoPtr<ETStatement> ETDmlMaterializer::Materialize(AERowCountStatement* in_statement)
{
    TAVRO_ASSERT(in_statement);
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL, "ETDmlMaterializer::Materialize");
}

Support::AutoPtr<ETStatement> ETDmlMaterializer::Materialize(AEModifiedRows* in_statement)
{
    TAVRO_ASSERT(in_statement);
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL, "ETDmlMaterializer::Materialize");
}

} // namespace SQLEngine
} // namespace Tavro
