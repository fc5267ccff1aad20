/*
 * Lets a default value report the type of its target instead of one of its own. SetMetadata must
 * supply a non-null pointer before GetMetadata is called, which raises otherwise.
 */
#include "SQLEngine/AETree/Value/AEDefault.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

AEDefault::AEDefault() : m_targetMetadata(nullptr) {}

AE_DEFINE_NODE_OPERATIONS(AEDefault, AE_NT_VX_DEFAULT, VisitDefault)

Support::SqlTypeMetadata* AEDefault::GetMetadata()
{
    if (nullptr == m_targetMetadata)
    {
        SETHROW_INVALID_OPR_IN("GetMetadata", "AETree/Value/AEDefault");
    }
    return m_targetMetadata;
}

void AEDefault::SetMetadata(Support::SqlTypeMetadata* in_targetMetadata)
{
    m_targetMetadata = in_targetMetadata;
}

} // namespace SQLEngine
} // namespace Tavro
