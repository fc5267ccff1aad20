/*
 * Describes a query parameter by its index and by metadata that is absent until SetMetadata
 * supplies it.
 */
#include "SQLEngine/AEParameter.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AEParameter::AEParameter(uint16_t in_index, bool in_useDefaultValue, DSI::DSIParameterType in_parameterType)
    : m_index(in_index), m_useDefaultValue(in_useDefaultValue), m_parameterType(in_parameterType)
{
}

Support::SqlTypeMetadata* AEParameter::GetMetadata()
{
    if (m_metadata.IsNull())
    {
        // Asking for the type before it is set raises instead of returning null.
        SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
    }
    return m_metadata.Get();
}

void AEParameter::SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata)
{
    // Ownership moves to the node; do not keep a pointer from GetMetadata across this call.
    m_metadata = std::move(in_metadata);
}

tavro_wstring AEParameter::GetLogString() const
{
    return tavro_wstring(L"AEParameter ") + tavro_wstring(std::to_string(m_index));
}

} // namespace SQLEngine
} // namespace Tavro
